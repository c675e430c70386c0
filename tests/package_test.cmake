# Builds the .tar.gz and the .deb and checks what each holds.
# Needs BUILD_DIR, WORK_DIR and VERSION.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${status}\n${output}")
endif()

set(expected_files
    bin/csvlist bin/lbllist bin/vaskel
    share/doc/vaskel/LICENSE share/doc/vaskel/README.md share/doc/vaskel/copyright
    share/man/man1/csvlist.1 share/man/man1/lbllist.1 share/man/man1/vaskel.1)

# Keeps the files of a listing, without folders, relative to `root`.
function(files_of listing root out)
    string(REPLACE "\n" ";" lines "${listing}")
    set(files)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* " "" path "${line}")
        string(REGEX REPLACE "^(\\./)?${root}" "" path "${path}")
        if(NOT path STREQUAL "" AND NOT path MATCHES "/$")
            list(APPEND files ${path})
        endif()
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

file(GLOB tarball ${WORK_DIR}/vaskel-${VERSION}-*.tar.gz)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${tarball} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
files_of("${listing}" "vaskel-${VERSION}-[^/]*/" tar_files)
if(NOT status EQUAL 0 OR NOT tar_files STREQUAL expected_files)
    message(FATAL_ERROR "the tarball holds: ${tar_files}\nexpected: ${expected_files}")
endif()

file(GLOB deb ${WORK_DIR}/vaskel_${VERSION}_*.deb)
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
    execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    files_of("${listing}" "usr/" deb_files)
    if(NOT status EQUAL 0 OR NOT deb_files STREQUAL expected_files)
        message(FATAL_ERROR "the .deb holds: ${deb_files}\nexpected: ${expected_files}")
    endif()
    execute_process(COMMAND ${DPKG_DEB} -f ${deb} Package Version Maintainer OUTPUT_VARIABLE fields)
    if(NOT fields MATCHES "Package: vaskel" OR NOT fields MATCHES "Version: ${VERSION}"
            OR NOT fields MATCHES "Maintainer: The vaskel project")
        message(FATAL_ERROR "unexpected .deb fields:\n${fields}")
    endif()
elseif(NOT deb)
    message(FATAL_ERROR "no .deb was built")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
