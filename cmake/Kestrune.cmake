# Test registration. Every GoogleTest case becomes a CTest test of its own,
# named <registration>.<Suite>.<Case>, so that a failure names its case, a
# hang is cut by that case's own time-out and cases run in parallel. The
# cases are listed from the built binary (--gtest_list_tests) right after it
# links; the labels, time-out, environment and serial flag of the
# registration go to each of its cases. Labels are the house set: unit, net,
# netns, gui, slow.

set(KESTRUNE_LIST_CASES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestCases.cmake)

# kestrune_register_cases(NAME <prefix> TARGET <binary> [FILTER <gtest filter>]
#                         LABELS <labels...> [TIMEOUT <s>] [ENV <VAR=value...>] [SERIAL])
function(kestrune_register_cases)
  cmake_parse_arguments(T "SERIAL" "NAME;TARGET;FILTER;TIMEOUT" "LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_FILTER)
    set(T_FILTER "*")
  endif()
  # A filter handed over in the environment (GTEST_FILTER=...) selects the
  # cases instead: each case runs under its own filter.
  set(env "")
  foreach(e IN LISTS T_ENV)
    if(e MATCHES "^GTEST_FILTER=(.*)$")
      set(T_FILTER "${CMAKE_MATCH_1}")
    else()
      list(APPEND env "${e}")
    endif()
  endforeach()
  if(KESTRUNE_TSAN)
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:second_deadlock_stack=1")
  endif()
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME})
  # What every case of this registration carries, written once at configure
  # time; bracket arguments keep lists (labels, environment) whole.
  file(WRITE ${base}_props.cmake
       "set(CASE_PREFIX [==[${T_NAME}]==])\n"
       "set(CASE_FILTER [==[${T_FILTER}]==])\n"
       "set(CASE_LABELS [==[${T_LABELS}]==])\n"
       "set(CASE_TIMEOUT [==[${T_TIMEOUT}]==])\n"
       "set(CASE_ENV [==[${env}]==])\n"
       "set(CASE_SERIAL [==[${serial}]==])\n")
  add_custom_command(TARGET ${T_TARGET} POST_BUILD
    BYPRODUCTS ${base}_cases.cmake
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${T_TARGET}> -D PROPS=${base}_props.cmake
            -D OUT=${base}_cases.cmake -P ${KESTRUNE_LIST_CASES_SCRIPT}
    VERBATIM)
  file(WRITE ${base}_include.cmake
       "if(EXISTS [==[${base}_cases.cmake]==])\n"
       "  include([==[${base}_cases.cmake]==])\n"
       "else()\n"
       "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# kestrune_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                   LABELS <labels...> [TIMEOUT <seconds>] [ENV <VAR=value...>] [SERIAL])
# One GoogleTest binary; its cases are registered with the given labels.
function(kestrune_add_test)
  cmake_parse_arguments(T "SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set(serial "")
  if(T_SERIAL)
    set(serial SERIAL)
  endif()
  kestrune_register_cases(NAME ${T_NAME} TARGET ${T_NAME} LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT}
                          ENV ${T_ENV} ${serial})
endfunction()

# Registers the cases of an existing GoogleTest binary that match a filter,
# so that a group of suites carries its own labels and time-out.
# kestrune_add_test_filter(NAME <prefix> TARGET <binary> FILTER <gtest filter>
#                          LABELS <labels...> [TIMEOUT <s>] [ENV <VAR=value...>] [SERIAL])
function(kestrune_add_test_filter)
  cmake_parse_arguments(T "SERIAL" "NAME;TARGET;FILTER;TIMEOUT" "LABELS;ENV" ${ARGN})
  set(serial "")
  if(T_SERIAL)
    set(serial SERIAL)
  endif()
  kestrune_register_cases(NAME ${T_NAME} TARGET ${T_TARGET} FILTER "${T_FILTER}" LABELS ${T_LABELS}
                          TIMEOUT ${T_TIMEOUT} ENV ${T_ENV} ${serial})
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

# kestrune_add_fuzz_replay(LIB <lib> TARGETS <names...> SOURCES <files...> LIBS <targets...>
#                          [TIMEOUT <s>] [ENV <VAR=value...>])
# The replay driver fuzz_replay_<lib> of a library's fuzz targets
# (tests/fuzz/replay_main.cpp with the targets' sources). Each target's
# committed corpus, tests/<lib>/corpus/<name>/, replays as a CTest case of its
# own, fuzz_replay.<lib>.<name> (label unit), in a fresh process as under the
# fuzzer: a target that leans on a library started by someone else fails.
function(kestrune_add_fuzz_replay)
  cmake_parse_arguments(R "" "LIB;TIMEOUT" "TARGETS;SOURCES;LIBS;ENV" ${ARGN})
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 120)
  endif()
  set(env ${R_ENV})
  if(KESTRUNE_TSAN)
    list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:second_deadlock_stack=1")
  endif()
  set(exe fuzz_replay_${R_LIB})
  add_executable(${exe} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp ${R_SOURCES})
  target_link_libraries(${exe} PRIVATE ${R_LIBS} Threads::Threads)
  foreach(t IN LISTS R_TARGETS)
    add_test(NAME fuzz_replay.${R_LIB}.${t} COMMAND ${exe} ${t} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${t})
    set_tests_properties(fuzz_replay.${R_LIB}.${t} PROPERTIES LABELS unit TIMEOUT ${R_TIMEOUT}
                         ENVIRONMENT "${env}")
  endforeach()
endfunction()
