# Stops a configure at once, naming the Debian package to install, when a
# tool that its build or its tests call is missing, rather than leaving a
# build step or a test to fail minutes later.  `what` is a program looked
# for on the PATH, or a file by its full path.  .ci/run installs the same
# packages (see its table).
function(todo_require what package)
    if(IS_ABSOLUTE "${what}")
        set(todo_required_tool "${what}")
        if(NOT EXISTS "${what}")
            set(todo_required_tool NOTFOUND)
        endif()
    else()
        unset(todo_required_tool)
        # Only the PATH, where the build and the tests look for it.
        find_program(todo_required_tool "${what}" NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    endif()
    if(NOT todo_required_tool)
        message(FATAL_ERROR "${what} is not installed: apt-get install ${package}")
    endif()
endfunction()
