# Builds the DOS .zip twice and checks what it holds: the folder VASKEL
# with the three programs, README.TXT for DOS users and LICENSE.TXT in
# CR LF, every name a DOS name, every file at SOURCE_DATE_EPOCH, each
# program the .EXE that was built, and the same bytes both times.
# Needs BUILD_DIR, SOURCE_DIR, WORK_DIR and VERSION.
include(${CMAKE_CURRENT_LIST_DIR}/zip_package.cmake)
set(programs VASKEL/CSVLIST.EXE VASKEL/LBLLIST.EXE VASKEL/VASKEL.EXE)
todo_check_zip(vaskel-${VERSION}-dos.zip "VASKEL/CSVLIST.EXE;VASKEL/LBLLIST.EXE;VASKEL/LICENSE.TXT;VASKEL/README.TXT;VASKEL/VASKEL.EXE")

file(READ ${BUILD_DIR}/README.TXT readme)
if(NOT readme MATCHES "^vaskel ${VERSION} \\(" OR readme MATCHES "@")
    message(FATAL_ERROR "README.TXT does not name vaskel ${VERSION}, or holds a name left unfilled:\n${readme}")
endif()
todo_check_crlf_text(VASKEL/README.TXT "${readme}")
file(READ ${SOURCE_DIR}/LICENSE license)
todo_check_crlf_text(VASKEL/LICENSE.TXT "${license}")

# A small-model .EXE without relocations, whose header's size is the file's.
foreach(entry IN LISTS programs)
    set(exe ${WORK_DIR}/unpacked/${entry})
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
file(REMOVE_RECURSE ${WORK_DIR})
