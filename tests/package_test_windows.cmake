# Builds the Windows .zip twice and checks what it holds: the three
# programs, README.txt for Windows users and LICENSE.txt in CR LF, every
# file and each program's own time stamp at SOURCE_DATE_EPOCH, each
# program's version resource, and the same bytes both times, with
# SHA256SUMS beside it.
# Needs BUILD_DIR, SOURCE_DIR, WORK_DIR, VERSION and RC_COMPILER (windres).
file(REMOVE_RECURSE ${WORK_DIR})
set(top vaskel-${VERSION}-win64)
set(epoch 1700000000) # 14 Nov 2023, 22:13:20 UTC

foreach(run IN ITEMS first second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                            cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/${run}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack failed: ${status}\n${output}")
    endif()
endforeach()
set(zip ${WORK_DIR}/first/${top}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "no ${top}.zip was built")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${zip} ${WORK_DIR}/second/${top}.zip
    RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "two builds of ${top}.zip differ")
endif()
file(SHA256 ${zip} sum)
file(READ ${WORK_DIR}/first/SHA256SUMS sums)
if(NOT sums STREQUAL "${sum}  ${top}.zip\n")
    message(FATAL_ERROR "SHA256SUMS is not that of ${top}.zip:\n${sums}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar tvf ${zip}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(files)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" path "${line}")
    list(APPEND files ${path})
    if(NOT line MATCHES " 14 Nov +2023 ")
        message(FATAL_ERROR "not dated at SOURCE_DATE_EPOCH: ${line}")
    endif()
endforeach()
set(expected_files ${top}/LICENSE.txt ${top}/README.txt ${top}/csvlist.exe ${top}/lbllist.exe ${top}/vaskel.exe)
if(NOT status EQUAL 0 OR NOT files STREQUAL expected_files)
    message(FATAL_ERROR "the .zip holds, in this order: ${files}\nexpected: ${expected_files}")
endif()

set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${zip}")
endif()

# The README made for Windows users, of this version, and the license.
file(READ ${BUILD_DIR}/README.txt readme)
if(NOT readme MATCHES "^vaskel ${VERSION} \\(" OR readme MATCHES "@")
    message(FATAL_ERROR "README.txt does not name vaskel ${VERSION}, or holds a name left unfilled:\n${readme}")
endif()
# Unpacked into C:\Tools, as README.txt says, the programs lie in the .zip's
# folder: every path it gives below C:\Tools goes through that folder.
string(REPLACE "." "\\." top_pattern "${top}")
string(REGEX MATCHALL "C:\\\\Tools[^ :;,'\")\n]*" tools_paths "${readme}")
list(TRANSFORM tools_paths REPLACE "\\.$" "")
if(NOT tools_paths MATCHES "(^|;)C:\\\\Tools\\\\${top_pattern}(;|$)")
    message(FATAL_ERROR "README.txt does not put C:\\Tools\\${top} on PATH:\n${readme}")
endif()
foreach(path IN LISTS tools_paths)
    if(NOT path MATCHES "^C:\\\\Tools(\\\\${top_pattern}(\\\\[^\\]+)?)?$")
        message(FATAL_ERROR "README.txt gives ${path}, but the .zip unpacks into C:\\Tools\\${top}")
    endif()
endforeach()
if(NOT EXISTS ${unpacked}/${top}/vaskel.exe)
    message(FATAL_ERROR "the .zip does not hold ${top}\\vaskel.exe")
endif()
# Every message of the programs.
set(messages
    "vaskel: convert todo txt 1.4->1.5" "usage: ombrix <old.txt> <new.csv>" "Can't open oldfile"
    "Can't open newfile" "Can't open newfile: same file as oldfile" "Can't read oldfile"
    "Can't convert oldfile: out of memory" "Can't write newfile"
    "usage: csvlist <csv file>" "cannot open FILE" "cannot read FILE" "cannot list FILE: it is standard output"
    "cannot list FILE: out of memory" "cannot write standard output")
foreach(message IN LISTS messages)
    string(FIND "${readme}" "${message}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt does not list the message \"${message}\"")
    endif()
endforeach()
foreach(name IN ITEMS README.txt LICENSE.txt)
    if(name STREQUAL "LICENSE.txt")
        file(READ ${SOURCE_DIR}/LICENSE text)
    else()
        set(text "${readme}")
    endif()
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${WORK_DIR}/${name}.crlf "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${name}.crlf ${unpacked}/${top}/${name}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${name} in the .zip is not what was built, with CR LF line ends")
    endif()
endforeach()

# A 64-bit PE file, with SOURCE_DATE_EPOCH as its time stamp.
function(read_number file offset size out)
    file(READ ${file} hex OFFSET ${offset} LIMIT ${size} HEX)
    set(value 0)
    math(EXPR last "${size} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR at "2 * ${i}")
        string(SUBSTRING ${hex} ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()
file(STRINGS ${SOURCE_DIR}/LICENSE copyright REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" copyright "${copyright}")
foreach(program IN ITEMS vaskel csvlist lbllist)
    set(exe ${unpacked}/${top}/${program}.exe)
    file(READ ${exe} magic LIMIT 2 HEX)
    read_number(${exe} 60 4 header)
    file(READ ${exe} signature OFFSET ${header} LIMIT 4 HEX)
    math(EXPR machine_at "${header} + 4")
    math(EXPR stamp_at "${header} + 8")
    read_number(${exe} ${machine_at} 2 machine)
    read_number(${exe} ${stamp_at} 4 stamp)
    if(NOT magic STREQUAL "4d5a" OR NOT signature STREQUAL "50450000" OR NOT machine EQUAL 34404) # x86-64
        message(FATAL_ERROR "${program}.exe is not a 64-bit Windows program")
    endif()
    if(NOT stamp EQUAL epoch)
        message(FATAL_ERROR "${program}.exe carries the time stamp ${stamp}")
    endif()

    # Its version resource, as windres reads it back out of the program.
    execute_process(COMMAND ${RC_COMPILER} -i ${exe} -O rc
        OUTPUT_VARIABLE resources RESULT_VARIABLE status ERROR_VARIABLE error)
    string(REPLACE "." ", " numbers "${VERSION}, 0")
    string(REPLACE "." "\\." version "${VERSION}")
    set(expected_values
        "FileDescription\", \"[A-Z][^\"]+" "FileVersion\", \"${version}" "InternalName\", \"${program}"
        "LegalCopyright\", \"${copyright}" "OriginalFilename\", \"${program}\\.exe" "ProductName\", \"vaskel"
        "ProductVersion\", \"${version}")
    if(NOT status EQUAL 0 OR NOT resources MATCHES "\n FILEVERSION ${numbers}\n PRODUCTVERSION ${numbers}\n")
        message(FATAL_ERROR "${program}.exe has no version resource of ${VERSION} (${status}):\n${error}${resources}")
    endif()
    foreach(value IN LISTS expected_values)
        if(NOT resources MATCHES "\n      VALUE \"${value}\"\n")
            message(FATAL_ERROR "${program}.exe's version resource has no VALUE \"${value}\":\n${resources}")
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
