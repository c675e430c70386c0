# Builds Linux test programs in BUILD_DIR, and configures that folder first
# with the `default` preset's settings where it has not been configured.
# Prints the output of the build only when it fails.  Needs SOURCE_DIR,
# BUILD_DIR and TARGETS (the programs, separated by commas).
cmake_minimum_required(VERSION 3.25)

function(run what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

# The preset's generator is Ninja: without build.ninja the configure did
# not end, and is run again.
if(NOT EXISTS ${BUILD_DIR}/build.ninja)
    message(STATUS "Configuring ${BUILD_DIR} for its test program: cmake --preset default -B ${BUILD_DIR}")
    run("cmake --preset default -B ${BUILD_DIR}" ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset default -B ${BUILD_DIR})
endif()
string(REPLACE "," ";" targets "${TARGETS}")
run("building ${targets} in ${BUILD_DIR}" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets})
