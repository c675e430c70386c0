# What the scripts that pack the .zip packages again (windows_package_repack.cmake,
# freedos_package.cmake) share: Info-ZIP's zip, text with CR LF line ends,
# and entries dated at SOURCE_DATE_EPOCH packed in the order of their names.
find_program(ZIP zip)
if(NOT ZIP)
    message(FATAL_ERROR "zip is missing: apt-get install zip")
endif()

# `text` with CR LF line ends (it may have them already), into `out`.
function(todo_with_crlf text out)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The files below `below`, and its folders where `folder_entries` is true
# (made mode 0755 whatever the umask), named from `root`, in the order of
# their names, into `out`; each is dated at SOURCE_DATE_EPOCH.
function(todo_dated_entries root below folder_entries out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES ${folder_entries} RELATIVE ${root} ${below}/*)
    list(SORT entries)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${root}/${entry})
            file(CHMOD ${root}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                    WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} -- ${entries}
        WORKING_DIRECTORY ${root} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot date the files below ${below} at SOURCE_DATE_EPOCH")
    endif()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Packs `entries`, named from `root`, into a new `zip`: no other times and
# no owners, folders' own entries only where `folder_entries` is true, the
# local times written for UTC.
function(todo_zip root entries zip folder_entries)
    set(folder_option -D)
    if(folder_entries)
        set(folder_option)
    endif()
    file(REMOVE ${zip})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X ${folder_option} ${zip} -- ${entries}
        WORKING_DIRECTORY ${root} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot pack ${zip}")
    endif()
endfunction()
