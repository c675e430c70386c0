# Builds the DOS packages twice and checks what they hold, and that both
# builds give the same bytes.  VASKnnn.ZIP: the folder VASKEL, with its
# own entry, holding the three programs, README.TXT for DOS users,
# LICENSE.TXT and the examples TODO.TXT and DISK.LBL.  VASKEL.ZIP, for
# FreeDOS: APPINFO\VASKEL.LSM, the programs in BIN, the documents and the
# examples in DOC\VASKEL and the commit's files in SOURCE\VASKEL\SOURCES.ZIP.
# Every name a DOS name, every entry at SOURCE_DATE_EPOCH, the texts in
# CR LF, the examples as they are in examples/ (DISK.LBL untranslated),
# each program the .EXE that was built, SHA256SUMS over both.
# Needs BUILD_DIR, SOURCE_DIR, WORK_DIR, VERSION and DATE.
include(${CMAKE_CURRENT_LIST_DIR}/zip_package.cmake)
string(REPLACE "." "" digits ${VERSION})
set(plain VASK${digits}.ZIP)
set(freedos VASKEL.ZIP)
set(plain_entries VASKEL/ VASKEL/CSVLIST.EXE VASKEL/DISK.LBL VASKEL/LBLLIST.EXE VASKEL/LICENSE.TXT
                  VASKEL/README.TXT VASKEL/TODO.TXT VASKEL/VASKEL.EXE)
set(freedos_entries APPINFO/ APPINFO/VASKEL.LSM BIN/ BIN/CSVLIST.EXE BIN/LBLLIST.EXE BIN/VASKEL.EXE DOC/ DOC/VASKEL/
                    DOC/VASKEL/DISK.LBL DOC/VASKEL/LICENSE.TXT DOC/VASKEL/README.TXT DOC/VASKEL/TODO.TXT
                    SOURCE/ SOURCE/VASKEL/ SOURCE/VASKEL/SOURCES.ZIP)
todo_check_zip(${plain} "${plain_entries}")
todo_check_built_zip(${freedos} "${freedos_entries}" freedos)

# Names of up to eight characters, a dot and up to three more, as DOS
# shows them.
foreach(entry IN LISTS plain_entries freedos_entries plain freedos)
    string(REGEX REPLACE "/$" "" path ${entry})
    string(REPLACE "/" ";" parts ${path})
    foreach(part IN LISTS parts)
        set(extension "")
        string(FIND "${part}" "." dot)
        if(dot EQUAL -1)
            set(base "${part}")
        else()
            string(SUBSTRING "${part}" 0 ${dot} base)
            math(EXPR dot "${dot} + 1")
            string(SUBSTRING "${part}" ${dot} -1 extension)
        endif()
        string(LENGTH "${base}" base_length)
        string(LENGTH "${extension}" extension_length)
        if(NOT base MATCHES "^[A-Z0-9_]+$" OR NOT extension MATCHES "^[A-Z0-9_]*$" OR base_length GREATER 8
           OR extension_length GREATER 3)
            message(FATAL_ERROR "${entry}: ${part} is not a DOS name")
        endif()
    endforeach()
endforeach()

file(SHA256 ${WORK_DIR}/first/${plain} plain_sum)
file(SHA256 ${WORK_DIR}/first/${freedos} freedos_sum)
file(READ ${WORK_DIR}/first/SHA256SUMS sums)
if(NOT sums STREQUAL "${plain_sum}  ${plain}\n${freedos_sum}  ${freedos}\n")
    message(FATAL_ERROR "SHA256SUMS is not that of ${plain} and ${freedos}:\n${sums}")
endif()

file(READ ${BUILD_DIR}/README.TXT readme)
if(NOT readme MATCHES "^vaskel ${VERSION} \\(" OR readme MATCHES "@")
    message(FATAL_ERROR "README.TXT does not name vaskel ${VERSION}, or holds a name left unfilled:\n${readme}")
endif()
# The title, underlined to its length; the package to copy by hand named.
if(NOT readme MATCHES "^([^\n]+)\n(=+)\n")
    message(FATAL_ERROR "README.TXT's title is not underlined with =:\n${readme}")
endif()
string(LENGTH "${CMAKE_MATCH_1}" title_length)
string(LENGTH "${CMAKE_MATCH_2}" rule_length)
if(NOT title_length EQUAL rule_length)
    message(FATAL_ERROR "README.TXT's title has ${title_length} characters, its underline ${rule_length}")
endif()
foreach(name IN ITEMS ${plain} ${freedos} TODO.TXT DISK.LBL)
    string(FIND "${readme}" "${name}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.TXT does not name ${name}")
    endif()
endforeach()
file(READ ${SOURCE_DIR}/LICENSE license)
file(READ ${SOURCE_DIR}/examples/todo.txt example)
set(unpacked_folders unpacked freedos)
set(document_folders VASKEL DOC/VASKEL)
foreach(unpacked folder IN ZIP_LISTS unpacked_folders document_folders)
    set(package ${unpacked}/${folder})
    todo_check_crlf_text(${folder}/README.TXT "${readme}" ${unpacked})
    todo_check_crlf_text(${folder}/LICENSE.TXT "${license}" ${unpacked})
    todo_check_crlf_text(${folder}/TODO.TXT "${example}" ${unpacked})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/examples/disk.lbl
                            ${WORK_DIR}/${package}/DISK.LBL
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${package}/DISK.LBL is not examples/disk.lbl byte for byte")
    endif()
endforeach()

# The LSM entry: its fields in their order, with CR LF line ends (which
# file(READ) drops, so that the file is then compared with what was read).
file(READ ${WORK_DIR}/freedos/APPINFO/VASKEL.LSM lsm)
string(REPLACE "." "\\." version_pattern ${VERSION})
set(fields "Begin3" "Title: +vaskel" "Version: +${version_pattern}" "Entered-date: +${DATE}"
           "Description: +[A-Z][^\n]+" "Keywords: +[a-z][^\n]+" "Author: +[A-Za-z][^\n]+"
           "Maintained-by: +[A-Za-z][^\n]+" "Platforms: +DOS[^\n]*" "Copying-policy: +MIT" "End")
list(JOIN fields "\n" lsm_pattern)
if(NOT lsm MATCHES "^${lsm_pattern}\n$")
    message(FATAL_ERROR "APPINFO/VASKEL.LSM is not an LSM entry of vaskel ${VERSION} (${DATE}):\n${lsm}")
endif()
todo_check_crlf_text(APPINFO/VASKEL.LSM "${lsm}" freedos)

# A small-model .EXE without relocations, whose header's size is the file's.
foreach(entry IN ITEMS unpacked/VASKEL/CSVLIST.EXE unpacked/VASKEL/LBLLIST.EXE unpacked/VASKEL/VASKEL.EXE
                       freedos/BIN/CSVLIST.EXE freedos/BIN/LBLLIST.EXE freedos/BIN/VASKEL.EXE)
    set(exe ${WORK_DIR}/${entry})
    get_filename_component(name ${entry} NAME_WE)
    string(TOLOWER ${name} program)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${exe} ${BUILD_DIR}/${program}/${name}.EXE
        RESULT_VARIABLE differ)
    file(READ ${exe} magic LIMIT 2 HEX)
    file(SIZE ${exe} size)
    todo_read_number(${exe} 2 2 last_page)
    todo_read_number(${exe} 4 2 pages)
    todo_read_number(${exe} 6 2 relocations)
    math(EXPR expected_pages "(${size} + 511) / 512")
    math(EXPR expected_last "${size} % 512")
    if(NOT differ EQUAL 0 OR NOT magic STREQUAL "4d5a" OR NOT relocations EQUAL 0 OR NOT pages EQUAL expected_pages
       OR NOT last_page EQUAL expected_last)
        message(FATAL_ERROR "${entry} is not the DOS program that was built (${size} bytes, ${pages} pages, "
                            "${last_page} in the last, ${relocations} relocations)")
    endif()
endforeach()

# The sources: in a git checkout the files of the commit at HEAD, each
# dated at SOURCE_DATE_EPOCH and as committed.
set(sources_zip ${WORK_DIR}/freedos/SOURCE/VASKEL/SOURCES.ZIP)
todo_zip_entries(${sources_zip} source_files)
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE not_git ERROR_QUIET)
if(not_git EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
endif()
if(not_git EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND git -C ${SOURCE_DIR} ls-tree -r --name-only HEAD
        OUTPUT_VARIABLE committed COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" committed "${committed}")
    string(REPLACE "\n" ";" committed "${committed}")
    list(SORT committed)
    if(NOT source_files STREQUAL committed)
        message(FATAL_ERROR "SOURCES.ZIP holds: ${source_files}\nthe commit at HEAD: ${committed}")
    endif()
    set(unpacked_sources ${WORK_DIR}/sources)
    file(MAKE_DIRECTORY ${unpacked_sources})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${sources_zip} WORKING_DIRECTORY ${unpacked_sources}
        COMMAND_ERROR_IS_FATAL ANY)
    foreach(file IN ITEMS CMakeLists.txt dos/start.cpp examples/disk.lbl)
        execute_process(COMMAND git -C ${SOURCE_DIR} show HEAD:${file} OUTPUT_FILE ${WORK_DIR}/committed
            COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/committed ${unpacked_sources}/${file}
            RESULT_VARIABLE differ)
        if(NOT differ EQUAL 0)
            message(FATAL_ERROR "SOURCES.ZIP's ${file} is not the one of the commit at HEAD")
        endif()
    endforeach()
else()
    foreach(file IN ITEMS CMakeLists.txt dos/start.cpp examples/disk.lbl)
        list(FIND source_files ${file} at)
        if(at EQUAL -1)
            message(FATAL_ERROR "SOURCES.ZIP holds no ${file}: ${source_files}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
