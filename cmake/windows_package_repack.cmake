# Run by CPack on the .zip it made (the Windows and the DOS one).  CPack takes the staged files in the
# order of their folder, which differs between file systems, and stores
# their times of change and access too; so the text files get CR LF line
# ends and the .zip is packed again with Info-ZIP's zip: in the order of
# the names, every file dated at SOURCE_DATE_EPOCH, no other times and no
# owners, and entries for the folders only where CPACK_TODO_FOLDER_ENTRIES
# asks for them (mode 0755 whatever the umask).  A zip holds local times:
# they are written for UTC.  Then SHA256SUMS is written beside it, as
# sha256sum writes it.
find_program(ZIP zip)
if(NOT ZIP)
    message(FATAL_ERROR "zip is missing: apt-get install zip")
endif()
# The entries are named from the folder that holds the package's top
# folder, or, in a package without one, from the package's own folder.
if(DEFINED CPACK_INCLUDE_TOPLEVEL_DIRECTORY AND NOT CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
    set(stage_parent ${CPACK_TEMPORARY_DIRECTORY})
else()
    get_filename_component(stage_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
endif()

foreach(name IN LISTS CPACK_TODO_TEXT_FILES)
    set(file ${CPACK_TEMPORARY_DIRECTORY}/${name})
    file(READ ${file} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${file} "${text}")
endforeach()

set(folder_option -D)
set(list_folders false)
if(CPACK_TODO_FOLDER_ENTRIES)
    set(folder_option)
    set(list_folders true)
    file(GLOB_RECURSE folders LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
    foreach(folder IN LISTS folders)
        if(IS_DIRECTORY ${folder})
            file(CHMOD ${folder} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                             WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES ${list_folders} RELATIVE ${stage_parent}
    ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT entries)
execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} -- ${entries}
    WORKING_DIRECTORY ${stage_parent} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot date the staged files at SOURCE_DATE_EPOCH")
endif()
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${package})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X ${folder_option} ${package} -- ${entries}
        WORKING_DIRECTORY ${stage_parent} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot pack ${package} again")
    endif()
    file(SHA256 ${package} sum)
    get_filename_component(name ${package} NAME)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
# The .zip is still in cpack's staging folder; it goes into this one.
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
