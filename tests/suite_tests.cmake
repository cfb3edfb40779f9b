# Read by ctest (through the test directory's TEST_INCLUDE_FILES): one test
# for each test suite of quelm_tests, running the suite's cases in one
# process. A process of the sanitized build takes about half a second to
# start, so one per case cost about a quarter of the suite's processor time.
# The list of suites is made again whenever the program is newer than it.
# Set before this file is included: QUELM_TESTS_EXE, QUELM_TESTS_LIST,
# QUELM_TESTS_WORKDIR.
if(NOT EXISTS "${QUELM_TESTS_EXE}")
  # Reported by ctest as a test whose program is missing.
  add_test(quelm_tests_not_built "${QUELM_TESTS_EXE}")
  return()
endif()
if(NOT EXISTS "${QUELM_TESTS_LIST}" OR "${QUELM_TESTS_EXE}" IS_NEWER_THAN "${QUELM_TESTS_LIST}")
  # The listing starts the program: no leak report of MPI's at its end.
  set(saved_asan_options "$ENV{ASAN_OPTIONS}")
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  execute_process(COMMAND "${QUELM_TESTS_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${QUELM_TESTS_WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status)
  set(ENV{ASAN_OPTIONS} "${saved_asan_options}")
  if(NOT listing_status EQUAL 0)
    message(FATAL_ERROR "${QUELM_TESTS_EXE} --gtest_list_tests failed (${listing_status}):\n${listing}\n${listing_errors}")
  endif()
  # Suite lines start in column 1 ("Suite." or "Prefix/Suite/0.  # TypeParam ..."),
  # case lines are indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(tests "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND tests "add_test(\"${suite}\" \"${QUELM_TESTS_EXE}\" \"--gtest_filter=${suite}.*\")\n"
        "set_tests_properties(\"${suite}\" PROPERTIES WORKING_DIRECTORY \"${QUELM_TESTS_WORKDIR}\" ENVIRONMENT \"OMP_NUM_THREADS=2\")\n")
    endif()
  endforeach()
  file(WRITE "${QUELM_TESTS_LIST}" "${tests}")
endif()
include("${QUELM_TESTS_LIST}")
