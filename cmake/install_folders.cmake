# The folders of an install get mode 0755 whatever the umask, as Debian
# wants them in a package: file(INSTALL) makes them with the umask, and
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS does not reach them.  Called
# before any other install rule with every folder the install puts files
# into, relative to the prefix; each is made first, one level at a time.
# Under DESTDIR, a staging folder such as cpack's, every folder on the way
# is the package's and gets the mode too (cpack makes the prefix itself);
# elsewhere a folder already there is left as it is.
function(todo_install_folders)
    install(CODE "set(todo_install_folders \"${ARGN}\")")
    install(CODE [[
set(todo_staged FALSE)
if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{DESTDIR}" STREQUAL "/")
    set(todo_staged TRUE)
endif()
foreach(todo_folder IN LISTS todo_install_folders)
    get_filename_component(todo_path "${CMAKE_INSTALL_PREFIX}/${todo_folder}" ABSOLUTE)
    string(REPLACE "/" ";" todo_parts "${todo_path}")
    set(todo_made "$ENV{DESTDIR}")
    foreach(todo_part IN LISTS todo_parts)
        if(todo_part STREQUAL "")
            continue()
        endif()
        string(APPEND todo_made "/${todo_part}")
        if(NOT IS_DIRECTORY "${todo_made}")
            file(MAKE_DIRECTORY "${todo_made}")
        elseif(NOT todo_staged)
            continue()
        endif()
        file(CHMOD "${todo_made}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
endforeach()
]])
endfunction()
