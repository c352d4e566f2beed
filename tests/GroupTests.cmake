# Writes the ctest entries of one test program: one entry per group of test
# cases of one test suite, run in one process (for the GUI programs on one
# private X server), instead of one process per test case. Each test case
# still runs with its own fixture; the groups only share the start-up of the
# program, the toolkit and the X server.
#
# Run after the program is built:
#   cmake -DEXE=<program> -DNAME=<prefix> -DRUNNER=<wrapper or empty>
#         -DGROUP=<cases per group> -DCOST=<estimated seconds per case>
#         -DOUT=<file for ctest> -DWORKDIR=<folder> [-DENV=<A=1|B=2>] -P GroupTests.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc
                ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}): ${err}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite.  # TypeParam = ..." starts a suite; indented
  # lines are its cases ("  Case" or "  Case/0  # GetParam() = ...").
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(APPEND suites "${suite}")
    set(cases_${key} "")
  elseif(line MATCHES "^  ([^ ]+)")
    list(APPEND cases_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# ENV: more NAME=VALUE entries of the tests' environment, separated by "|".
set(extra_env "")
if(ENV)
  string(REPLACE "|" ";" extra_env ";${ENV}")
endif()

set(body "")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} n)
  if(n EQUAL 0)
    continue()
  endif()
  # Suites larger than GROUP are split into groups of about equal size.
  math(EXPR ngroups "(${n} + ${GROUP} - 1) / ${GROUP}")
  math(EXPR per "(${n} + ${ngroups} - 1) / ${ngroups}")
  set(index 0)
  set(group 0)
  while(index LESS n)
    set(filter "")
    set(count 0)
    while(index LESS n AND count LESS per)
      list(GET cases_${key} ${index} case)
      if(filter STREQUAL "")
        set(filter "${suite}.${case}")
      else()
        set(filter "${filter}:${suite}.${case}")
      endif()
      math(EXPR index "${index} + 1")
      math(EXPR count "${count} + 1")
    endwhile()
    if(ngroups EQUAL 1)
      set(test "${NAME}:${suite}")
      set(filter "${suite}.*")
    else()
      math(EXPR group "${group} + 1")
      set(test "${NAME}:${suite}/${group}")
    endif()
    math(EXPR cost "${count} * ${COST}")
    if(RUNNER)
      string(APPEND body "add_test([==[${test}]==] [==[${RUNNER}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
    else()
      string(APPEND body "add_test([==[${test}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
    endif()
    # OpenMP threads that wait passively: by default each of them spins for a
    # while after every parallel region, and with several groups side by side
    # on few processors that spinning took a third of the processor time of
    # the GUI groups away from the groups that had work.
    # Entries run on an X server (through RUNNER) also carry the label "gui".
    if(RUNNER)
      set(labels "${NAME};gui")
    else()
      set(labels "${NAME}")
    endif()
    string(APPEND body "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] COST ${cost} ENVIRONMENT [==[OPENBLAS_NUM_THREADS=1;OMP_WAIT_POLICY=PASSIVE${extra_env}]==] LABELS [==[${labels}]==])\n")
  endwhile()
endforeach()

file(WRITE "${OUT}.tmp" "${body}")
file(RENAME "${OUT}.tmp" "${OUT}")
