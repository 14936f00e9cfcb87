# kestrune_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                   LABELS <labels...> [TIMEOUT <seconds>])
# One GoogleTest binary registered as one CTest test. Labels are the house
# set: unit, net, netns, gui, slow. Every test gets a time-out.
function(kestrune_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# A GoogleTest binary whose suites are registered as separate CTest tests,
# one per filter, so that each can carry its own labels and time-out.
# kestrune_add_test_filter(NAME <ctest name> TARGET <binary> FILTER <gtest filter>
#                          LABELS <labels...> [TIMEOUT <s>])
function(kestrune_add_test_filter)
  cmake_parse_arguments(T "" "NAME;TARGET;FILTER;TIMEOUT" "LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_TARGET} --gtest_filter=${T_FILTER})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# kestrune_add_fuzzer(NAME <target> SOURCES <files...> LIBS <targets...>)
# The libFuzzer program fuzz_<target> of a fuzz target (tests/fuzz/fuzz_target.h),
# built only with -DKESTRUNE_FUZZ=ON and clang; without them, nothing.
function(kestrune_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT KESTRUNE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(fuzz_${F_NAME} ${F_SOURCES})
  target_compile_definitions(fuzz_${F_NAME} PRIVATE KESTRUNE_FUZZ_MAIN)
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_LIBS} Threads::Threads)
endfunction()
