# The tests of a Linux build for another processor, run under qemu-user as
# the Windows build's run under Wine.  The unit tables and the corpus
# replays are cross-built and run under the emulator.  The end-to-end
# tables and the bad-input matrix are run by a Linux test program of
# this build's folder `host` (host_tests.cmake), from the same rows, against the
# cross-built programs.
todo_require(${TODO_QEMU})

add_executable(todo_tests
    test_files.cpp
    byte_scan_test.cpp
    conversion_test.cpp
    dos_text_test.cpp
    dos_text_posix_test.cpp
    line_loop_test.cpp
    listing_test.cpp
    number_test.cpp
    system_test.cpp)
target_link_libraries(todo_tests PRIVATE todo_in_memory todo_label GTest::gtest_main todo_warnings)
add_test(NAME cross_unit_tests COMMAND todo_tests --gtest_brief=1)
# On 32-bit x86 the byte scans take SSE2 where the processor has it, which
# qemu's own processor does; a Pentium III has none, so there the word
# forms are chosen at the start.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    add_test(NAME cross_unit_tests_without_sse2
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} -cpu pentium3 $<TARGET_FILE:todo_tests> --gtest_brief=1)
endif()

add_subdirectory(fuzz)

# The host's test program starts each program through this script, which
# runs it under the emulator as ctest runs the cross-built tests.
set(runner ${CMAKE_CURRENT_BINARY_DIR}/run_under_emulator.sh)
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
file(GENERATE OUTPUT ${runner} CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(host_tests.cmake)
set(host_environment
    TODO_PROGRAM_RUNNER=${runner}
    TODO_VASKEL=$<TARGET_FILE:vaskel>
    TODO_CSVLIST=$<TARGET_FILE:csvlist>
    TODO_LBLLIST=$<TARGET_FILE:lbllist>)
# Left out: a program started through the emulator always has an argument
# 0, and these two Lbllist cases start the host's own program.
set(cannot_run
    Csvlist.NamesItselfWhenGivenNoProgramName
    Lbllist.ReadsTheLabelThroughAPipe
    Lbllist.ShowsAnEmptyLabelForAFifoWithoutAWriterAndForATerminal)
set(suites Vaskel Csvlist Lbllist BadInput LargeFiles UnicodeNames LongNames)
list(TRANSFORM suites APPEND ".*")
string(JOIN ":" end_to_end_filter ${suites})
string(JOIN ":" left_out ${cannot_run})
set(shards 4)
foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME cross_end_to_end_${shard} COMMAND ${TODO_HOST_TESTS} --gtest_brief=1
             --gtest_filter=${end_to_end_filter}-${left_out})
    set_tests_properties(cross_end_to_end_${shard} PROPERTIES LABELS end-to-end
        ENVIRONMENT "${host_environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
endforeach()
