# Checks that each DOS program begins with 8086 code alone, up to the
# label todo_dos_processor_checked, where the 386 code starts: so that on
# an 8086, 8088 or 286 it gets as far as the check of the processor and
# its message.  The stretch is disassembled as 16-bit code; no
# instruction of it may have an operand- or address-size prefix or the
# segments FS and GS (0x64 to 0x67), a two-byte opcode (0x0F), or an
# opcode that came with the 186 or 286 (0x60 to 0x63, 0x68 to 0x6F,
# 0xC0, 0xC1, 0xC8, 0xC9).
# Needs OBJDUMP and NM (LLVM's) and PROGRAMS, the linked ELF files.
set(not_8086 0f 60 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f c0 c1 c8 c9)
set(prefixes 26 2e 36 3e f0 f2 f3)
foreach(program IN LISTS PROGRAMS)
    get_filename_component(name ${program} NAME)
    execute_process(COMMAND ${NM} ${program} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    if(NOT symbols MATCHES "(^|\n)([0-9a-f]+) T _start\n" OR NOT CMAKE_MATCH_2 STREQUAL "00000000")
        message(FATAL_ERROR "${name} does not begin with _start:\n${symbols}")
    endif()
    if(NOT symbols MATCHES "\n([0-9a-f]+) t todo_dos_processor_checked\n")
        message(FATAL_ERROR "${name} has no label todo_dos_processor_checked")
    endif()
    math(EXPR end "0x${CMAKE_MATCH_1}")
    execute_process(COMMAND ${OBJDUMP} -d --triple=i386-unknown-unknown-code16 -j .text
                            --start-address=0 --stop-address=${end} ${program}
        OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" lines "${listing}")
    set(at 0)
    set(code "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^ *([0-9a-f]+): (([0-9a-f][0-9a-f] )+)")
            continue()
        endif()
        math(EXPR address "0x${CMAKE_MATCH_1}")
        string(STRIP "${CMAKE_MATCH_2}" bytes)
        string(REPLACE " " ";" bytes "${bytes}")
        if(NOT address EQUAL at)
            message(FATAL_ERROR "${name}: the disassembly skips from ${at} to ${address}:\n${listing}")
        endif()
        list(LENGTH bytes size)
        math(EXPR at "${at} + ${size}")
        foreach(byte IN LISTS bytes)
            set(opcode ${byte})
            list(FIND prefixes ${byte} prefix)
            if(prefix EQUAL -1)
                break()
            endif()
        endforeach()
        list(FIND not_8086 ${opcode} newer)
        if(NOT newer EQUAL -1)
            message(FATAL_ERROR "${name}: not 8086 code before todo_dos_processor_checked: ${line}\n${listing}")
        endif()
        string(APPEND code " ${bytes}")
    endforeach()
    if(NOT at EQUAL end)
        message(FATAL_ERROR "${name}: the disassembly ends at ${at}, not at ${end}:\n${listing}")
    endif()
    # The check itself: the flags tried, the message written to handle 2,
    # and errorlevel 1.
    string(REPLACE ";" " " code "${code}")
    foreach(part IN ITEMS "9c 58" "50 9d" "b4 40 bb 02 00" "cd 21 b8 01 4c cd 21")
        string(FIND "${code}" " ${part}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${name}: the start-up code holds no ${part}:\n${listing}")
        endif()
    endforeach()
endforeach()
