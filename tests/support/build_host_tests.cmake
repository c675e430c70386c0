# Builds Linux test programs in BUILD_DIR, and configures that folder first
# with the `default` preset's settings where it has not been configured.
# Prints the output of the build only when it fails.  Needs SOURCE_DIR,
# BUILD_DIR and TARGETS (the programs, separated by commas).
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_quietly.cmake)

# The preset's generator is Ninja: without build.ninja the configure did
# not end, and is run again.
if(NOT EXISTS ${BUILD_DIR}/build.ninja)
    message(STATUS "Configuring ${BUILD_DIR} for its test program: cmake --preset default -B ${BUILD_DIR}")
    run("cmake --preset default -B ${BUILD_DIR}" ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset default -B ${BUILD_DIR})
endif()
string(REPLACE "," ";" targets "${TARGETS}")
run("building ${targets} in ${BUILD_DIR}" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets})
