# cmake -D EXE=<test binary> -D PROPS=<registration's properties> -D OUT=<file> -P ListTestCases.cmake
# Lists the GoogleTest cases of EXE that match the registration's filter and
# writes one CTest test per case into OUT (see kestrune_register_cases).
include(${PROPS})

execute_process(
  COMMAND ${EXE} --gtest_list_tests "--gtest_filter=${CASE_FILTER}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc
  TIMEOUT 120)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "listing the cases of ${EXE} failed (${rc}):\n${listing}\n${errors}")
endif()

set(script "")
set(suite "")
# One line per suite ("Suite." or "Prefix/Suite.  # TypeParam = ..."), then
# its cases indented by two blanks ("  Case" or "  Case/0  # GetParam() = ...").
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ #]+)")
    if(suite STREQUAL "")
      continue()
    endif()
    set(full "${suite}.${CMAKE_MATCH_1}")
    set(name "${CASE_PREFIX}.${full}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${full}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${CASE_LABELS}]==] TIMEOUT ${CASE_TIMEOUT}"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    if(NOT CASE_ENV STREQUAL "")
      string(APPEND script " ENVIRONMENT [==[${CASE_ENV}]==]")
    endif()
    if(CASE_SERIAL)
      string(APPEND script " RUN_SERIAL TRUE")
    endif()
    string(APPEND script ")\n")
  elseif(line MATCHES "^([^ #]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()

# A filter that matches no case (yet) registers nothing.
file(WRITE ${OUT} "${script}")
