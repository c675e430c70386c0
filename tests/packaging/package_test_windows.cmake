# Builds the Windows .zip twice and checks what it holds: the three
# programs, README.txt for Windows users and LICENSE.txt in CR LF, the
# examples todo.txt (CR LF) and disk.lbl as they are in examples/, every
# file and each program's own time stamp at SOURCE_DATE_EPOCH, each
# program's version resource, and the same bytes both times, with
# SHA256SUMS beside it.
# Needs BUILD_DIR, SOURCE_DIR, WORK_DIR, VERSION and RC_COMPILER (windres).
include(${CMAKE_CURRENT_LIST_DIR}/zip_package.cmake)
set(top vaskel-${VERSION}-win64)
set(expected_files ${top}/LICENSE.txt ${top}/README.txt ${top}/csvlist.exe ${top}/disk.lbl ${top}/lbllist.exe
                   ${top}/todo.txt ${top}/vaskel.exe)
todo_check_zip(${top}.zip "${expected_files}")
file(SHA256 ${WORK_DIR}/first/${top}.zip sum)
file(READ ${WORK_DIR}/first/SHA256SUMS sums)
if(NOT sums STREQUAL "${sum}  ${top}.zip\n")
    message(FATAL_ERROR "SHA256SUMS is not that of ${top}.zip:\n${sums}")
endif()
set(unpacked ${WORK_DIR}/unpacked)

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
todo_check_crlf_text(${top}/README.txt "${readme}")
file(READ ${SOURCE_DIR}/LICENSE license)
todo_check_crlf_text(${top}/LICENSE.txt "${license}")
file(READ ${SOURCE_DIR}/examples/todo.txt example)
todo_check_crlf_text(${top}/todo.txt "${example}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/examples/disk.lbl ${unpacked}/${top}/disk.lbl
    RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${top}/disk.lbl is not examples/disk.lbl byte for byte")
endif()

# A 64-bit PE file, with SOURCE_DATE_EPOCH as its time stamp.
file(STRINGS ${SOURCE_DIR}/LICENSE copyright REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" copyright "${copyright}")
foreach(program IN ITEMS vaskel csvlist lbllist)
    set(exe ${unpacked}/${top}/${program}.exe)
    file(READ ${exe} magic LIMIT 2 HEX)
    todo_read_number(${exe} 60 4 header)
    file(READ ${exe} signature OFFSET ${header} LIMIT 4 HEX)
    math(EXPR machine_at "${header} + 4")
    math(EXPR stamp_at "${header} + 8")
    todo_read_number(${exe} ${machine_at} 2 machine)
    todo_read_number(${exe} ${stamp_at} 4 stamp)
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
