# Runs the commands of the section "Running them" of the README of a
# Windows or DOS package as written, on what the package holds: the
# package is built and unpacked where the README has it unpacked, its
# folder goes on the PATH as the README says, and the commands run from a
# batch file.  Then the conversion and the listing must be the bundled
# example's (tests/data/todo.csv and todo.lst), and what a command prints
# must be the lines the README shows under it (with a TAB shown as the
# spaces up to the next column of eight): to see them, that command's
# standard output goes into a file.
#
# SYSTEM dos: VASKnnn.ZIP unpacked into C:\, under DOSBox, with
# README.TXT's SET PATH line in its [autoexec] section.
# SYSTEM windows: the .zip unpacked into C:\Tools of Wine's prefix, under
# Wine's cmd.exe, with the package's folder added to PATH.
# Needs SYSTEM, BUILD_DIR, SOURCE_DIR, WORK_DIR and PACKAGE (the .zip's
# name), and DOSBOX, or WINE and WINEPREFIX (with the rest of Wine's
# environment set).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1700000000
                        cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${status}\n${output}")
endif()
if(SYSTEM STREQUAL "dos")
    set(readme_file ${BUILD_DIR}/README.TXT)
    set(drive_c ${WORK_DIR}/C)
    set(unpack_into ${drive_c})
    set(lists ${drive_c}/LISTS)
    set(files TODO.TXT DISK.LBL TODO.CSV TODO.LST)
else()
    set(readme_file ${BUILD_DIR}/README.txt)
    set(drive_c $ENV{WINEPREFIX}/drive_c)
    set(unpack_into ${drive_c}/Tools)
    set(lists ${drive_c}/Lists)
    set(files todo.txt disk.lbl todo.csv todo.lst)
    string(REGEX REPLACE "[.]zip$" "" folder ${PACKAGE})
    file(REMOVE_RECURSE ${unpack_into}/${folder} ${lists})
endif()
# What a run leaves on drive C, which is Wine's own.
function(remove_outputs)
    file(GLOB outputs ${drive_c}/OUT*.TXT ${drive_c}/EXAMPLES.BAT ${drive_c}/DONE.TXT)
    if(outputs)
        file(REMOVE ${outputs})
    endif()
endfunction()
remove_outputs()
file(MAKE_DIRECTORY ${unpack_into})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/package/${PACKAGE} WORKING_DIRECTORY ${unpack_into}
    COMMAND_ERROR_IS_FATAL ANY)

file(READ ${readme_file} readme)
if(SYSTEM STREQUAL "dos")
    if(NOT readme MATCHES "\n(  SET PATH=[^\n]+)\n")
        message(FATAL_ERROR "README.TXT gives no SET PATH line")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" set_path)
    set(batch "@ECHO OFF\r\n")
else()
    set(batch "@echo off\r\nset PATH=%PATH%;C:\\Tools\\${folder}\r\n")
endif()
if(NOT readme MATCHES "\nRunning them\n-+\n(.*)")
    message(FATAL_ERROR "${readme_file} has no section \"Running them\"")
endif()
# The block of commands and what they print, up to the next empty line.
if(NOT CMAKE_MATCH_1 MATCHES "\n(  [A-Z]:[^>\n]*> .*)")
    message(FATAL_ERROR "${readme_file}'s section \"Running them\" has no commands")
endif()
set(section "${CMAKE_MATCH_1}")
string(FIND "${section}" "\n\n" end)
string(SUBSTRING "${section}" 0 ${end} section)
if(section MATCHES "[;[]")
    message(FATAL_ERROR "this script cannot read the characters ; and [ in ${readme_file}'s commands")
endif()
string(REPLACE "\n" ";" lines "${section}")

# Each command, and the lines shown under it.
set(commands 0)
set(shown "")
foreach(line IN LISTS lines)
    if(line MATCHES "^  [A-Z]:[^>]*> (.+)$")
        math(EXPR commands "${commands} + 1")
        set(command_${commands} "${CMAKE_MATCH_1}")
        set(shown_${commands} "")
    elseif(line MATCHES "^  ([^ ].*)$")
        string(APPEND shown_${commands} "${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(commands LESS 4)
    message(FATAL_ERROR "${readme_file}'s section \"Running them\" has ${commands} commands:\n${section}")
endif()
foreach(i RANGE 1 ${commands})
    set(command "${command_${i}}")
    if(NOT shown_${i} STREQUAL "")
        string(APPEND command " > C:\\OUT${i}.TXT")
    endif()
    string(APPEND batch "${command}\r\n")
endforeach()
string(APPEND batch "ECHO done> C:\\DONE.TXT\r\n")
file(WRITE ${drive_c}/EXAMPLES.BAT "${batch}")
if(SYSTEM STREQUAL "dos")
    file(WRITE ${WORK_DIR}/dosbox.conf
        "[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=dynamic\ncycles=max\n"
        "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[autoexec]\nmount c \"${drive_c}\"\n${set_path}\nc:\ncall EXAMPLES.BAT\nexit\n")
    set(run ${CMAKE_COMMAND} -E env HOME=${WORK_DIR} SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
            ${DOSBOX} -conf ${WORK_DIR}/dosbox.conf -noconsole)
else()
    set(run ${WINE} cmd /c C:\\EXAMPLES.BAT)
endif()
# From C:\, where the README's first prompt stands.
execute_process(COMMAND ${run} WORKING_DIRECTORY ${drive_c} INPUT_FILE /dev/null OUTPUT_FILE ${WORK_DIR}/run.log ERROR_FILE ${WORK_DIR}/run.log
    TIMEOUT 120 RESULT_VARIABLE status)
if(NOT EXISTS ${drive_c}/DONE.TXT)
    file(READ ${WORK_DIR}/run.log log)
    message(FATAL_ERROR "the run ended (${status}) before the examples did:\n${batch}\n${log}")
endif()

# The files the commands leave: the examples copied, the conversion and
# the listing.
set(expected_files examples/todo.txt examples/disk.lbl tests/data/todo.csv tests/data/todo.lst)
foreach(file expected IN ZIP_LISTS files expected_files)
    if(NOT EXISTS ${lists}/${file})
        message(FATAL_ERROR "the README's examples left no ${lists}/${file}:\n${batch}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${expected} ${lists}/${file}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${lists}/${file} is not ${expected}")
    endif()
endforeach()

# What the commands print, as a DOS console shows it.
foreach(i RANGE 1 ${commands})
    if(shown_${i} STREQUAL "")
        continue()
    endif()
    file(READ ${drive_c}/OUT${i}.TXT printed HEX)
    string(REGEX REPLACE "(..)" "\\1;" bytes "${printed}")
    set(console "")
    set(column 0)
    foreach(byte IN LISTS bytes)
        if(byte STREQUAL "09")
            math(EXPR spaces "8 - ${column} % 8")
            string(REPEAT " " ${spaces} pad)
            string(APPEND console "${pad}")
            math(EXPR column "${column} + ${spaces}")
        elseif(byte STREQUAL "0d")
            string(APPEND console "<CR>")
        elseif(byte STREQUAL "0a")
            string(APPEND console "\n")
            set(column 0)
        elseif(NOT byte STREQUAL "")
            math(EXPR code "0x${byte}")
            string(ASCII ${code} character)
            string(APPEND console "${character}")
            math(EXPR column "${column} + 1")
        endif()
    endforeach()
    string(REPLACE "\n" "<CR>\n" expected "${shown_${i}}")
    if(NOT console STREQUAL expected)
        message(FATAL_ERROR "${command_${i}} printed:\n${console}\nbut ${readme_file} shows:\n${expected}")
    endif()
endforeach()
remove_outputs()
if(SYSTEM STREQUAL "windows")
    file(REMOVE_RECURSE ${unpack_into}/${folder} ${lists})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
