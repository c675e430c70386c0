# Runs the commands of README.TXT's section "Running them" as written, in
# DOSBox, on what the package to copy by hand holds: VASKnnn.ZIP is built
# and unpacked into C:\, README.TXT's SET PATH line goes into DOSBox's
# [autoexec] section, as README.TXT says, and the commands run from a batch
# file.  Then the conversion and the listing must be the bundled
# example's (tests/data/todo.csv and todo.lst), and what a command prints
# must be the lines README.TXT shows under it (with a TAB shown as the
# spaces up to the next column of eight): to see them, that command's
# standard output goes into a file.
# Needs BUILD_DIR, SOURCE_DIR, WORK_DIR, DOSBOX and PACKAGE (VASKnnn.ZIP).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(drive_c ${WORK_DIR}/C)
file(MAKE_DIRECTORY ${drive_c})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1700000000
                        cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${status}\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/package/${PACKAGE} WORKING_DIRECTORY ${drive_c}
    COMMAND_ERROR_IS_FATAL ANY)

file(READ ${BUILD_DIR}/README.TXT readme)
if(NOT readme MATCHES "\n(  SET PATH=[^\n]+)\n")
    message(FATAL_ERROR "README.TXT gives no SET PATH line")
endif()
string(STRIP "${CMAKE_MATCH_1}" set_path)
if(NOT readme MATCHES "\nRunning them\n-+\n(.*)")
    message(FATAL_ERROR "README.TXT has no section \"Running them\"")
endif()
# The block of commands and what they print, up to the next empty line.
if(NOT CMAKE_MATCH_1 MATCHES "\n(  [A-Z]:[^>\n]*> .*)")
    message(FATAL_ERROR "README.TXT's section \"Running them\" has no commands")
endif()
set(section "${CMAKE_MATCH_1}")
string(FIND "${section}" "\n\n" end)
string(SUBSTRING "${section}" 0 ${end} section)
if(section MATCHES "[;[]")
    message(FATAL_ERROR "this script cannot read the characters ; and [ in README.TXT's commands")
endif()
string(REPLACE "\n" ";" lines "${section}")

# Each command, and the lines shown under it.
set(batch "@ECHO OFF\r\n")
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
    message(FATAL_ERROR "README.TXT's section \"Running them\" has ${commands} commands:\n${section}")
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
file(WRITE ${WORK_DIR}/dosbox.conf
    "[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=dynamic\ncycles=max\n"
    "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
    "[autoexec]\nmount c \"${drive_c}\"\n${set_path}\nc:\ncall EXAMPLES.BAT\nexit\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR} SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                        ${DOSBOX} -conf ${WORK_DIR}/dosbox.conf -noconsole
    INPUT_FILE /dev/null OUTPUT_FILE ${WORK_DIR}/dosbox.log ERROR_FILE ${WORK_DIR}/dosbox.log
    TIMEOUT 120 RESULT_VARIABLE status)
if(NOT EXISTS ${drive_c}/DONE.TXT)
    file(READ ${WORK_DIR}/dosbox.log log)
    message(FATAL_ERROR "DOSBox ended (${status}) before the examples did:\n${log}")
endif()

# The files the commands leave: the examples copied, the conversion and
# the listing.
foreach(file expected IN ZIP_LISTS "TODO.TXT;DISK.LBL;TODO.CSV;TODO.LST"
        "examples/todo.txt;examples/disk.lbl;tests/data/todo.csv;tests/data/todo.lst")
    if(NOT EXISTS ${drive_c}/LISTS/${file})
        message(FATAL_ERROR "the README's examples left no C:\\LISTS\\${file}:\n${batch}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${expected} ${drive_c}/LISTS/${file}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "C:\\LISTS\\${file} is not ${expected}")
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
        message(FATAL_ERROR "${command_${i}} printed:\n${console}\nbut README.TXT shows:\n${expected}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
