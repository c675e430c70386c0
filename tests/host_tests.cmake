# The end-to-end tables of a build for another system are run by a Linux
# test program, against this build's programs.  That program is built in a
# folder of this build's own, `host`, configured with the `default`
# preset's settings, so that a workflow of this build stands alone and
# runs beside any other in the same clone: no two builds share a folder.
# It is brought up to date as part of this build, which does nothing when
# it is current.  A build that another one's tests make, and that runs the
# same programs, is given that one's folder as TODO_HOST_BUILD.
# HOST_TARGETS names the programs (todo_tests by default).  Sets
# TODO_HOST_BUILD, the host's build folder, and TODO_HOST_TESTS, its
# todo_tests.
set(TODO_HOST_BUILD ${PROJECT_BINARY_DIR}/host CACHE PATH "The build folder of the Linux test programs")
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
