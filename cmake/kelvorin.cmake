# kv_library(<name> SOURCES ... [LIBS ...]): a model library whose string literals are GBK.
function(kv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PUBLIC -fexec-charset=GBK)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# kv_tests(<name> SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(kv_tests name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fexec-charset=GBK)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
