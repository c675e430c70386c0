# The Windows build's tests.  The unit tables and the corpus replays are
# cross-built and run under the emulator (Wine).  The end-to-end tables, the
# bad-input matrix and the rows of a file that is also standard output are
# run by a Linux test program of this build's folder `host` (host_tests.cmake),
# from the same rows, against the .exe programs.

# Without its preloader, Wine reserves the addresses that Windows programs
# need only after the kernel has placed the loader's heap, at random: about
# one start in 4,000 finds its heap on the page of Windows' shared user
# data (0x7ffe0000) and ends with status 1 before the program runs.
todo_require(/usr/bin/wine)
todo_require(/usr/lib/wine/wine64)
todo_require(/usr/lib/wine/wine64-preloader)

# One Wine server for the whole run, started with the prefix before the
# first test that runs a program and ended after the last (wine_server.sh).
set(wine_server ${CMAKE_COMMAND} -E env ${TODO_WINE_ENVIRONMENT} sh ${PROJECT_SOURCE_DIR}/cmake/wine_server.sh)
add_test(NAME wine_start COMMAND ${wine_server} start)
add_test(NAME wine_stop COMMAND ${wine_server} stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
set(TODO_EMULATOR_FIXTURE wine)

add_executable(todo_tests
    test_files.cpp
    conversion_test.cpp
    dos_text_test.cpp
    listing_test.cpp
    number_test.cpp
    system_test.cpp
    # Started with CreateProcess, for pipes and missing standard handles.
    windows_handles_test.cpp
    windows_names_test.cpp)
target_link_libraries(todo_tests PRIVATE todo_in_memory todo_label GTest::gtest_main todo_warnings)
add_executable(todo_standard_handles_probe windows_standard_handles_probe.cpp)
target_link_libraries(todo_standard_handles_probe PRIVATE todo_common todo_warnings)
target_compile_definitions(todo_tests PRIVATE CSVLIST_EXE="$<TARGET_FILE:csvlist>" LBLLIST_EXE="$<TARGET_FILE:lbllist>"
                                              PROBE_EXE="$<TARGET_FILE:todo_standard_handles_probe>")
add_dependencies(todo_tests csvlist lbllist todo_standard_handles_probe)
add_test(NAME windows_unit_tests COMMAND todo_tests)
set_tests_properties(windows_unit_tests PROPERTIES FIXTURES_REQUIRED wine)

add_subdirectory(fuzz)

# Test builds of the programs on which every write but to standard error
# fails as on a full disk: the runtime's _write is wrapped at link time, so
# all of the programs' own code is the shipped code.
foreach(program IN ITEMS vaskel csvlist lbllist)
    get_target_property(folder ${program} SOURCE_DIR)
    get_target_property(sources ${program} SOURCES)
    list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/$]")
    get_target_property(libraries ${program} LINK_LIBRARIES)
    add_executable(${program}_full_disk ${sources} full_disk_windows.cpp)
    target_link_libraries(${program}_full_disk PRIVATE ${libraries})
    target_link_options(${program}_full_disk PRIVATE -Wl,--wrap=__imp__write)
endforeach()

include(host_tests.cmake)
set(host_environment
    TODO_PROGRAMS_SYSTEM=windows
    TODO_PROGRAM_RUNNER=${TODO_WINE_RUNNER}
    ${TODO_WINE_ENVIRONMENT}
    TODO_VASKEL=$<TARGET_FILE:vaskel>
    TODO_CSVLIST=$<TARGET_FILE:csvlist>
    TODO_LBLLIST=$<TARGET_FILE:lbllist>
    TODO_VASKEL_FULL_DISK=$<TARGET_FILE:vaskel_full_disk>
    TODO_CSVLIST_FULL_DISK=$<TARGET_FILE:csvlist_full_disk>
    TODO_LBLLIST_FULL_DISK=$<TARGET_FILE:lbllist_full_disk>)
# In shards, since each run waits on Wine far more than it computes.
set(suites Vaskel Csvlist Lbllist BadInput WindowsPrograms UnicodeNames LongNames)
list(TRANSFORM suites APPEND ".*")
# What Windows can express of a file that is also standard output.
list(APPEND suites SelfOutput.CsvlistRefusesToListIntoItsOwnInput SelfOutput.CsvlistListsAStreamIntoTheSameStream
    SelfOutput.AnotherFileOfTheSameNodeOnAnotherVolumeIsWrittenTo ConsoleBreak.EndsAWindowsRunWithStatus1AndNothingMoreWritten)
string(JOIN ":" end_to_end_filter ${suites})
set(shards 8)
foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME windows_end_to_end_${shard} COMMAND ${TODO_HOST_TESTS} --gtest_filter=${end_to_end_filter})
    set_tests_properties(windows_end_to_end_${shard} PROPERTIES LABELS end-to-end FIXTURES_REQUIRED wine
        ENVIRONMENT "${host_environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
endforeach()

add_test(NAME windows_package
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION} -DRC_COMPILER=${CMAKE_RC_COMPILER}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_test
            -P ${CMAKE_CURRENT_SOURCE_DIR}/package_test_windows.cmake)
set_tests_properties(windows_package PROPERTIES LABELS packaging RUN_SERIAL TRUE)

# README.txt's examples, run as written by Wine's cmd.exe on the unpacked .zip.
add_test(NAME windows_readme_examples
    COMMAND ${CMAKE_COMMAND} -E env ${TODO_WINE_ENVIRONMENT}
            ${CMAKE_COMMAND} -DSYSTEM=windows -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWINE=${TODO_WINE} -DPACKAGE=${TODO_WINDOWS_FOLDER}.zip
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/readme_examples -P ${CMAKE_CURRENT_SOURCE_DIR}/package_readme_examples.cmake)
set_tests_properties(windows_readme_examples PROPERTIES LABELS packaging RUN_SERIAL TRUE FIXTURES_REQUIRED wine)
