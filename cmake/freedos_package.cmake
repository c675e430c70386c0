# Run by CPack after windows_package_repack.cmake on the DOS package: makes
# CPACK_TODO_FREEDOS_PACKAGE (VASKEL.ZIP) beside it from the same staged
# files, laid out as FreeDOS 1.3's package manager installs a package:
#
#   APPINFO\VASKEL.LSM        the LSM entry, CPACK_TODO_FREEDOS_LSM
#   BIN\                      the programs
#   DOC\VASKEL\               README.TXT, LICENSE.TXT and the examples
#   SOURCE\VASKEL\SOURCES.ZIP the sources, whose own names are not DOS names
#
# The sources are the commit at HEAD, as git archive gives it, or, where
# the source folder is not a git checkout of its own (an unpacked source
# package), its files but its build folders.  Every entry, those of
# SOURCES.ZIP too, is dated at SOURCE_DATE_EPOCH, in the order of the
# names, with the folders' own entries (mode 0755) outside; SHA256SUMS
# then names both .zip files.
include(${CMAKE_CURRENT_LIST_DIR}/zip_packing.cmake)
set(stage ${CPACK_TOPLEVEL_DIRECTORY}/freedos)
set(sources ${CPACK_TOPLEVEL_DIRECTORY}/freedos-sources)
set(package_id VASKEL)
file(REMOVE_RECURSE ${stage} ${sources})
foreach(folder IN ITEMS APPINFO BIN DOC/${package_id} SOURCE/${package_id})
    file(MAKE_DIRECTORY ${stage}/${folder})
endforeach()

file(READ ${CPACK_TODO_FREEDOS_LSM} text)
todo_with_crlf("${text}" text)
file(WRITE ${stage}/APPINFO/${package_id}.LSM "${text}")
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD ${stage}/APPINFO/${package_id}.LSM PERMISSIONS ${file_mode})
file(GLOB staged LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/VASKEL/*)
foreach(file IN LISTS staged)
    if(file MATCHES "[.]EXE$")
        file(COPY ${file} DESTINATION ${stage}/BIN)
    else()
        file(COPY ${file} DESTINATION ${stage}/DOC/${package_id})
    endif()
endforeach()

file(MAKE_DIRECTORY ${sources})
if(CPACK_TODO_SOURCE_IS_CHECKOUT)
    # tar.umask: the modes of the commit, whatever git's settings.
    execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} -c tar.umask=0022 archive --format=tar HEAD
        COMMAND tar -x -p -f - -C ${sources}
        RESULTS_VARIABLE statuses ERROR_VARIABLE error)
    if(NOT statuses STREQUAL "0;0")
        message(FATAL_ERROR "git archive HEAD | tar -x failed (${statuses}): ${error}")
    endif()
else()
    file(GLOB tops RELATIVE ${CPACK_TODO_SOURCE_DIR} ${CPACK_TODO_SOURCE_DIR}/*)
    foreach(top IN LISTS tops)
        set(from ${CPACK_TODO_SOURCE_DIR}/${top})
        if(top STREQUAL "build" OR EXISTS ${from}/CMakeCache.txt)
            continue()
        endif()
        file(COPY ${from} DESTINATION ${sources})
    endforeach()
endif()

# Dates every file and folder below `folder` and packs them into `zip`,
# with entries for the folders where `folder_entries` is true.
function(todo_pack folder zip folder_entries)
    todo_dated_entries(${folder} ${folder} ${folder_entries} entries)
    todo_zip(${folder} "${entries}" ${zip} ${folder_entries})
endfunction()

todo_pack(${sources} ${stage}/SOURCE/${package_id}/SOURCES.ZIP false)
file(CHMOD ${stage}/SOURCE/${package_id}/SOURCES.ZIP PERMISSIONS ${file_mode})
set(package ${CPACK_PACKAGE_DIRECTORY}/${CPACK_TODO_FREEDOS_PACKAGE})
todo_pack(${stage} ${package} true)
file(SHA256 ${package} sum)
file(APPEND ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sum}  ${CPACK_TODO_FREEDOS_PACKAGE}\n")
