# The DOS programs built again to tell their memory (TODO_DOS_MEMORY_REPORT),
# with the blocks of the build that runs this, in BUILD_DIR; then the test
# of that build that holds the figures of doc/building.md to what they
# report.
# Prints the output of a step only when it fails: for the test, the
# figures measured.  Needs SOURCE_DIR, BUILD_DIR, HOST_BUILD (the folder of
# the Linux test programs to run) and BLOCK_SIZE.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_quietly.cmake)

run("cmake --preset dos -B ${BUILD_DIR}" ${CMAKE_COMMAND} --preset dos -B ${BUILD_DIR}
    -DTODO_DOS_MEMORY_REPORT=ON -DTODO_BLOCK_SIZE=${BLOCK_SIZE} -DTODO_HOST_BUILD=${HOST_BUILD})
run("building ${BUILD_DIR}" ${CMAKE_COMMAND} --build ${BUILD_DIR})
run("the memory report's test" ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --output-on-failure
    -R "^dos_MatchesTheFiguresOfTheBuildingNotes$")
