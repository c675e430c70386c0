# The DOS build's tests.  RUN.EXE starts each case with its standard
# streams in files and keeps its errorlevel; INT24.EXE raises a critical
# error; AS286.EXE starts as on a 286, which the start-up code refuses;
# FAILFIND.EXE fails a step of a search for names.  The cases and what
# they must give come from the same tables and byte models as the Linux
# tests: the Linux test program todo_dos_tests, of this build's folder
# `host` (support/host_tests.cmake), lays them out, runs them in DOSBox and checks
# them.
todo_require(dosbox)
todo_require(zip)
find_program(TODO_DOSBOX dosbox REQUIRED)

foreach(program IN ITEMS run int24 as286 failfind)
    if(program STREQUAL "run")
        add_executable(run dos/dos_runner.cpp dos/dos_child.cpp)
    elseif(program STREQUAL "int24")
        add_executable(int24 dos/dos_critical_error.cpp)
    elseif(program STREQUAL "as286")
        add_executable(as286 dos/dos_as_if_286.cpp)
    else()
        add_executable(failfind dos/dos_failing_search.cpp dos/dos_child.cpp)
    endif()
    target_link_libraries(${program} PRIVATE todo_product todo_warnings)
    if(program STREQUAL "as286")
        todo_dos_program(${program} todo_dos_start_as_if_286)
    else()
        todo_dos_program(${program})
    endif()
endforeach()

# The timing's smoke run (below) takes the Linux programs' output as what
# the DOS programs must write, and its inputs from todo_generate.  The
# memory report's test program is built too, which a build that does not
# report builds another to run (below).
set(HOST_TARGETS todo_dos_tests todo_generate vaskel csvlist todo_dos_memory_tests)
include(support/host_tests.cmake)

# The boundaries of blocks of these sizes are met; they bracket the
# programs' own.
set(block_sizes 1024,2048,4096,8192)
set(programs $<TARGET_FILE:vaskel>,$<TARGET_FILE:csvlist>,$<TARGET_FILE:lbllist>,$<TARGET_FILE:run>,$<TARGET_FILE:int24>,$<TARGET_FILE:as286>,$<TARGET_FILE:failfind>)
set(environment TODO_DOSBOX=${TODO_DOSBOX} TODO_DOS_PROGRAMS=${programs} TODO_DOS_BLOCK_SIZES=${block_sizes}
    TODO_DOS_WORK=${CMAKE_CURRENT_BINARY_DIR}/dosbox)
# The longest first, so that they end together: the devices' test waits
# a second for each write that DOSBox's serial ports fail.
set(tests DosPrograms.RunTheEndToEndTables DosPrograms.TreatDevicesAsDevicesElsewhere
    DosPrograms.KeepTheOldFileUnderTwoDriveLetters
    DosPrograms.CrossEveryBlockBoundary DosPrograms.ConvertListAndLabelTheCorpus
    DosPrograms.StreamLongLinesOrReportTheShortage DosPrograms.KnowTheSameFileInEverySpelling
    DosPrograms.ExpandWildcardsInLbllistOnly DosPrograms.RefuseAProcessorOlderThanA386
    DosPrograms.ListThousandsOfWildcardMatchesInTheOrderDosFindsThem DosPrograms.EndASearchThatFailsWithErrorlevel1
    DosPrograms.TakeAHandleClosedAtTheStartAsLinuxTakesAClosedDescriptor
    DosPrograms.EndARunBrokenOffAsAFailure)
# Programs that tell their memory pass the same tests, and are measured.
# The figures of doc/building.md are of the programs' own blocks, 2 KiB.
if(TODO_DOS_MEMORY_REPORT)
    list(APPEND environment TODO_DOS_MEMORY_REPORT=1 TODO_DOS_BLOCK_SIZE=${TODO_BLOCK_SIZE})
    list(APPEND tests DosMemory.ReportsThePeaksAndTheLongestLines DosMemory.MatchesTheFiguresOfTheBuildingNotes)
    if(TODO_BLOCK_SIZE EQUAL 2048)
        list(APPEND environment TODO_DOS_NOTES=${PROJECT_SOURCE_DIR}/doc/building.md)
    endif()
endif()
foreach(test IN LISTS tests)
    string(REGEX REPLACE "^[A-Za-z]+[.]" "" name ${test})
    if(test MATCHES "^DosMemory[.]")
        set(program ${TODO_HOST_BUILD}/tests/todo_dos_memory_tests)
    else()
        set(program ${TODO_HOST_BUILD}/tests/todo_dos_tests)
    endif()
    add_test(NAME dos_${name} COMMAND ${program} --gtest_brief=1 --gtest_filter=${test})
    set_tests_properties(dos_${name} PROPERTIES LABELS end-to-end TIMEOUT 300
        ENVIRONMENT "${environment}")
endforeach()

# A build whose programs do not report their memory builds those that do
# beside it, and holds doc/building.md to what they report.  That build
# runs this one's Linux test programs, which this one's build has made.
if(NOT TODO_DOS_MEMORY_REPORT)
    add_test(NAME dos_memory_report
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}-memory
                -DHOST_BUILD=${TODO_HOST_BUILD} -DBLOCK_SIZE=${TODO_BLOCK_SIZE}
                -P ${CMAKE_CURRENT_LIST_DIR}/dos_memory_report.cmake)
    set_tests_properties(dos_memory_report PROPERTIES LABELS end-to-end TIMEOUT 600)
endif()

# The DOS timing (bench/dos_timing.sh) once on small inputs: it must run,
# check what each program wrote and print its table; no time is asserted.
add_test(NAME dos_timing_smoke COMMAND sh ${PROJECT_SOURCE_DIR}/bench/dos_timing.sh ${PROJECT_BINARY_DIR} ${TODO_HOST_BUILD})
set_tests_properties(dos_timing_smoke PROPERTIES LABELS bench ENVIRONMENT "SIZE=20000;RUNS=1")

add_test(NAME dos_package
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DVERSION=${PROJECT_VERSION} -DDATE=${TODO_DATE} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package_test
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package_test_dos.cmake)
set_tests_properties(dos_package PROPERTIES LABELS packaging RUN_SERIAL TRUE)

todo_require(llvm-objdump)
todo_require(llvm-nm)
find_program(TODO_DOS_OBJDUMP llvm-objdump REQUIRED)
find_program(TODO_DOS_NM llvm-nm REQUIRED)
add_test(NAME dos_processor_check
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${TODO_DOS_OBJDUMP} -DNM=${TODO_DOS_NM}
            "-DPROGRAMS=$<TARGET_FILE:vaskel>.elf;$<TARGET_FILE:csvlist>.elf;$<TARGET_FILE:lbllist>.elf"
            -P ${CMAKE_CURRENT_LIST_DIR}/dos_start_8086.cmake)

add_test(NAME dos_readme_examples
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSYSTEM=dos -DDOSBOX=${TODO_DOSBOX} -DPACKAGE=${TODO_DOS_PACKAGE}.ZIP
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/readme_examples -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/package_readme_examples.cmake)
set_tests_properties(dos_readme_examples PROPERTIES LABELS packaging RUN_SERIAL TRUE TIMEOUT 300)
