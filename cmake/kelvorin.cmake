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
  if(GTest_FOUND)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  else()
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# kv_soname(<var> <library> [HINTS dir ...]): the name the linker records in the shared
# library (its SONAME), which is what the program opens when it loads the library itself.
function(kv_soname var library)
  cmake_parse_arguments(A "" "" "HINTS" ${ARGN})
  string(TOUPPER "KV_${library}_LIBRARY" file_var)
  find_library(${file_var} ${library} HINTS ${A_HINTS} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${${file_var}} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "\n *SONAME +([^ \n]+)")
    message(FATAL_ERROR "no SONAME recorded in ${${file_var}}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
