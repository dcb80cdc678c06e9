# Platform services: pictures, INI files, paths, processes and sound.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED alsa)
# Only the headers at build time: libasound is opened by the first key sound.
kv_soname(asound_soname asound HINTS ${ALSA_LIBRARY_DIRS})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/alsa_on_demand.cpp PROPERTIES
  COMPILE_OPTIONS -fvisibility=hidden
  COMPILE_DEFINITIONS ASOUND_SONAME="${asound_soname}")

# Apart, for the purlin-quantity program too, which shares nothing else with the toolkit (nor its
# GBK literals).
add_library(kv_session_bus STATIC ${CMAKE_CURRENT_LIST_DIR}/session_bus.cpp)
target_include_directories(kv_session_bus PUBLIC ${PROJECT_SOURCE_DIR})

kv_library(kv_services
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/picture_decoders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_shrink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_cache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_read.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/descriptor_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/processes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop_entries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_alsa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alsa_on_demand.cpp
  LIBS kv_text kv_session_bus PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(kv_services PUBLIC ${ALSA_INCLUDE_DIRS})

kv_tests(kv_services_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/platform/services_test.cpp ${PROJECT_SOURCE_DIR}/tests/platform/session_bus_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/descriptor_path_seam.cpp ${PROJECT_SOURCE_DIR}/tests/platform/settings_read_seam.cpp
  LIBS kv_services PNG::PNG JPEG::JPEG ZLIB::ZLIB)
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/platform/services_test.cpp PROPERTIES
  COMPILE_DEFINITIONS ASOUND_SONAME="${asound_soname}")
