# Builds Linux test programs of the `default` preset's build folder, and
# configures that folder first where it has not been configured with the
# tests (the `example` preset shares it, without them).  Prints the output
# of the build only when it fails.  Needs SOURCE_DIR, BUILD_DIR and TARGETS
# (the programs, separated by commas).
cmake_minimum_required(VERSION 3.25)

function(run what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

set(with_tests FALSE)
if(EXISTS ${BUILD_DIR}/CMakeCache.txt)
    file(STRINGS ${BUILD_DIR}/CMakeCache.txt testing REGEX "^BUILD_TESTING:BOOL=")
    if(testing MATCHES "=(ON|TRUE|YES|Y|1)$")
        set(with_tests TRUE)
    endif()
endif()
if(NOT with_tests)
    message(STATUS "Configuring ${BUILD_DIR} for its test program: cmake --preset default")
    run("cmake --preset default" ${CMAKE_COMMAND} --preset default)
endif()
string(REPLACE "," ";" targets "${TARGETS}")
run("building ${targets} in ${BUILD_DIR}" ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets})
