# Platform services: pictures, INI files, paths, processes and sound.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

kv_library(kv_services
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/processes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_alsa.cpp
  LIBS kv_text PNG::PNG JPEG::JPEG ZLIB::ZLIB PkgConfig::ALSA Threads::Threads)

kv_tests(kv_services_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/platform/services_test.cpp
  LIBS kv_services PNG::PNG JPEG::JPEG ZLIB::ZLIB)
