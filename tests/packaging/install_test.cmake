# Installs the build into a fresh prefix under umask 077, checks that the
# folders and files it made have the modes of a package all the same, then
# runs the installed programs on the bundled example and renders the
# installed manual pages.  Needs BUILD_DIR, SOURCE_DIR and WORK_DIR.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND sh -c "umask 077 && exec \"$@\"" sh ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
execute_process(COMMAND find ${WORK_DIR} -printf "%M %P\n" OUTPUT_VARIABLE modes COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" modes "${modes}")
string(REPLACE "\n" ";" modes "${modes}")
foreach(entry IN LISTS modes)
    if(NOT entry MATCHES "^(drwxr-xr-x [^ ]*|-rwxr-xr-x prefix/bin/[^/]+|-rw-r--r-- prefix/share/.*)$")
        message(FATAL_ERROR "installed under umask 077, not with the modes of a package: ${entry}")
    endif()
endforeach()

# The Debian change log and copyright file are the packages' alone.
set(expected bin/csvlist bin/lbllist bin/vaskel
    share/doc/vaskel/NEWS.gz share/doc/vaskel/README.md.gz
    share/doc/vaskel/examples/disk.lbl share/doc/vaskel/examples/todo.txt
    share/man/man1/csvlist.1.gz share/man/man1/lbllist.1.gz share/man/man1/vaskel.1.gz)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

function(expect_same expected actual)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual} RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${actual} differs from ${expected}")
    endif()
endfunction()

set(examples ${prefix}/share/doc/vaskel/examples)
execute_process(COMMAND ${prefix}/bin/vaskel ${examples}/todo.txt ${WORK_DIR}/todo.csv
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "installed vaskel failed: ${status}")
endif()
expect_same(${SOURCE_DIR}/tests/data/todo.csv ${WORK_DIR}/todo.csv)

execute_process(COMMAND ${prefix}/bin/csvlist ${WORK_DIR}/todo.csv
    OUTPUT_FILE ${WORK_DIR}/todo.lst RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "installed csvlist failed: ${status}")
endif()
expect_same(${SOURCE_DIR}/tests/data/todo.lst ${WORK_DIR}/todo.lst)

# The example of lbllist(1), in the installed examples' folder.
execute_process(COMMAND ${prefix}/bin/lbllist disk.lbl missing WORKING_DIRECTORY ${examples}
    OUTPUT_FILE ${WORK_DIR}/labels RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "installed lbllist failed: ${status}")
endif()
file(WRITE ${WORK_DIR}/expected_labels "disk.lbl\tWEEKLY PLANS\r\nmissing\t\r\n")
expect_same(${WORK_DIR}/expected_labels ${WORK_DIR}/labels)

find_program(MAN man)
if(MAN)
    foreach(page IN ITEMS vaskel csvlist lbllist)
        execute_process(COMMAND ${MAN} -P cat -l ${prefix}/share/man/man1/${page}.1.gz
            OUTPUT_VARIABLE shown RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0 OR NOT shown MATCHES "NAME" OR NOT shown MATCHES "CAVEATS")
            message(FATAL_ERROR "man -l ${page}.1 failed: ${status}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
