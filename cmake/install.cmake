# `cmake --install`: the program in <libdir>/kelvorin beside its Tools folder, a link in <bindir>, a menu entry
# and the icon in the hicolor theme. The target `uninstall` takes it away again, by the install manifest.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(kv_program_dir ${CMAKE_INSTALL_LIBDIR}/kelvorin)
set(kv_stage ${PROJECT_BINARY_DIR}/install)

# The icon at every size the window's icon file holds, as PNG.
set(kv_icon_theme ${kv_stage}/hicolor)
set(kv_app_icon ${PROJECT_SOURCE_DIR}/resources/generated/app.ico)
add_custom_command(
  OUTPUT ${kv_stage}/icons.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kv_icon_theme}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/resources/ico_to_png.py ${kv_app_icon} ${kv_icon_theme} kelvorin
  COMMAND ${CMAKE_COMMAND} -E touch ${kv_stage}/icons.stamp
  DEPENDS ${kv_app_icon} ${PROJECT_SOURCE_DIR}/resources/ico_to_png.py
  COMMENT "Icon PNGs for the desktop")
add_custom_target(kv_desktop_icons ALL DEPENDS ${kv_stage}/icons.stamp)

# Relative, so a staged (DESTDIR) or moved prefix keeps a working link.
file(RELATIVE_PATH kv_link_target ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/kelvorin/kelvorin)
file(MAKE_DIRECTORY ${kv_stage}/bin)
file(CREATE_LINK ${kv_link_target} ${kv_stage}/bin/kelvorin SYMBOLIC)

set(kv_install_record ${PROJECT_BINARY_DIR}/install_directories.txt)
install(CODE "
  set(KV_RECORD \"${kv_install_record}\")
  set(KV_ICON_THEME \"${kv_icon_theme}\")
  set(KV_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(KV_DIRS \"${CMAKE_INSTALL_BINDIR};${kv_program_dir}/Tools;${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/record_directories.cmake\")")
install(TARGETS kelvorin RUNTIME DESTINATION ${kv_program_dir})
# Empty: the program writes the purlin-quantity program here when asked.
install(DIRECTORY DESTINATION ${kv_program_dir}/Tools)
install(FILES ${kv_stage}/bin/kelvorin DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${kv_icon_theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(CODE "
  set(KV_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/kelvorin.desktop.in\")
  set(KV_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KV_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_desktop_entry.cmake\")")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt -DRECORD=${kv_install_record}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install put in place")

# Installs into a temporary prefix, starts the menu entry's command, uses the installed Tools folder, uninstalls.
add_test(NAME kelvorin_desktop_install
         COMMAND ${PROJECT_SOURCE_DIR}/tests/install/desktop_install.sh ${PROJECT_BINARY_DIR}
                 $<TARGET_FILE:kv_layout_probe> ${PROJECT_BINARY_DIR}/tests/install)
set_tests_properties(kelvorin_desktop_install PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
