# Install time: the menu entry, whose Exec names the installed link by its full path, so it works before the
# desktop's PATH holds <prefix>/bin and for whatever prefix `cmake --install --prefix` was given.
# In: KV_TEMPLATE, KV_BINDIR, KV_DATADIR.
cmake_path(ABSOLUTE_PATH KV_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE KV_EXEC)
string(REGEX REPLACE "/$" "" KV_EXEC "${KV_EXEC}")
string(APPEND KV_EXEC "/kelvorin")
# Quoting of an Exec argument, then the escapes of a desktop-entry string.
if(KV_EXEC MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" KV_EXEC "${KV_EXEC}")
  set(KV_EXEC "\"${KV_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" KV_EXEC "${KV_EXEC}")
string(REPLACE "%" "%%" KV_EXEC "${KV_EXEC}")

string(RANDOM LENGTH 12 kv_tag)
set(kv_temp "/tmp/kelvorin-entry-${kv_tag}")
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(kv_temp "$ENV{TMPDIR}/kelvorin-entry-${kv_tag}")
endif()
# Written outside the build folder, which a system-wide install (run as root) must not leave root's files in.
configure_file("${KV_TEMPLATE}" "${kv_temp}/kelvorin.desktop" @ONLY)
cmake_path(ABSOLUTE_PATH KV_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE kv_data)
file(INSTALL "${kv_temp}/kelvorin.desktop" DESTINATION "${kv_data}/applications")
file(REMOVE_RECURSE "${kv_temp}")

if("$ENV{DESTDIR}" STREQUAL "")
  include("${CMAKE_CURRENT_LIST_DIR}/refresh_desktop.cmake")
  kv_refresh_desktop("${kv_data}/applications" "${kv_data}/icons/hicolor")
endif()
