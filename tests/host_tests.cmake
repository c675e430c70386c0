# The end-to-end tables of a build for another system are run by the Linux
# test program of the `default` preset's build, against this build's
# programs.  So that a workflow of this build stands alone, that program is
# brought up to date as part of this build: its build folder is configured
# with the `default` preset when it is not, and the program is built there,
# which does nothing when it is current (after the `test` workflow).
# Sets TODO_HOST_TESTS.
set(host_build ${PROJECT_SOURCE_DIR}/build/default)
set(TODO_HOST_TESTS ${host_build}/tests/todo_tests)
add_custom_target(host_tests ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${host_build}
            -P ${CMAKE_CURRENT_LIST_DIR}/build_host_tests.cmake
    COMMENT "Bringing the Linux test program in ${host_build} up to date"
    VERBATIM)
