# The end-to-end tables of a build for another system are run by a Linux
# test program of the `default` preset's build, against this build's
# programs.  So that a workflow of this build stands alone, that program is
# brought up to date as part of this build: its build folder is configured
# with the `default` preset when it is not, and the program is built there,
# which does nothing when it is current (after the `test` workflow).
# HOST_TARGETS names the programs (todo_tests by default).  Sets
# TODO_HOST_BUILD, the host's build folder, and TODO_HOST_TESTS, its
# todo_tests.
set(TODO_HOST_BUILD ${PROJECT_SOURCE_DIR}/build/default)
set(TODO_HOST_TESTS ${TODO_HOST_BUILD}/tests/todo_tests)
if(NOT DEFINED HOST_TARGETS)
    set(HOST_TARGETS todo_tests)
endif()
string(REPLACE ";" "," host_targets "${HOST_TARGETS}")
add_custom_target(host_tests ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${TODO_HOST_BUILD}
            -DTARGETS=${host_targets} -P ${CMAKE_CURRENT_LIST_DIR}/build_host_tests.cmake
    COMMENT "Bringing the Linux test programs in ${TODO_HOST_BUILD} up to date"
    VERBATIM)
