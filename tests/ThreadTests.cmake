# The thread-sanitizer build's one test program: the tests that run the
# library's threaded code on several threads. Each group of cases runs as
# one ctest test; the first data race the sanitizer sees fails it.
set(NORIX_THREAD_TEST_FILES
    base/BlockPool_test.cpp
    core/util/Parallel_test.cpp
    core/scene/PolyhedraThreads_test.cpp
    core/scene/SceneBuild_test.cpp
    core/scene/BondSearch_test.cpp
    core/scene/DepthSort_test.cpp
    core/volume/MarchingCubes_test.cpp
    core/diffraction/StructureFactorCalc_test.cpp
    core/diffraction/PowderSimulation_test.cpp
    core/formats/CifWriteThreads_test.cpp
    core/model/SiteMultiplicity_test.cpp)
list(TRANSFORM NORIX_THREAD_TEST_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_executable(test_threads ${NORIX_THREAD_TEST_FILES} ${NORIX_TEST_SUPPORT}
               ${CMAKE_CURRENT_SOURCE_DIR}/support/main/LibraryTestMain.cpp)
target_link_libraries(test_threads PRIVATE libnorix GTest::gtest)
set_target_properties(test_threads PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_include_directories(test_threads PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(test_threads PRIVATE
  NORIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  NORIX_DATA_DIR="${CMAKE_SOURCE_DIR}/data/"
  NORIX_TEST_DATA_DIR="${NORIX_TEST_DATA}/"
  NORIX_BIN_DIR="${NORIX_BIN_DIR}/")
add_dependencies(test_threads norix_data)
target_compile_options(test_threads PRIVATE ${NORIX_TEST_CODE_FLAGS})

# The sanitizer stops at the first race with a non-zero status; OpenMP
# regions are annotated by the runtime's race-checking tool. What the
# uninstrumented libraries do inside (the OpenMP runtime's own locks, the
# standard library's reference counts) is not reported: the sanitizer cannot
# see their atomics and would report their ordered accesses. The BLAS is
# OpenBLAS's serial build: its calls run on the calling thread, and it
# starts no threads of its own.
set(NORIX_TSAN_ENV
    "TSAN_OPTIONS=halt_on_error=1 exitcode=66 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
    "OMP_TOOL_LIBRARIES=${NORIX_ARCHER}"
    "ARCHER_OPTIONS=verbose=0")
list(JOIN NORIX_TSAN_ENV "|" env_arg)
set(groups_file ${CMAKE_CURRENT_BINARY_DIR}/test_threads_groups.cmake)
add_custom_command(TARGET test_threads POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:test_threads> -DNAME=test_threads
          -DRUNNER= -DGROUP=40 -DCOST=1 -DENV=${env_arg}
          -DOUT=${groups_file} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/GroupTests.cmake
  COMMENT "Listing the test groups of test_threads"
  VERBATIM)
set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_threads_include.cmake)
file(WRITE ${include_file}
     "if(EXISTS \"${groups_file}\")\n  include(\"${groups_file}\")\n"
     "else()\n  add_test(test_threads_NOT_BUILT test_threads_NOT_BUILT)\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
