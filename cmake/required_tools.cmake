# Stops a configure at once, naming the Debian package to install, when a
# tool that its build or its tests call is missing, rather than leaving a
# build step or a test to fail minutes later.  `what` is a program looked
# for on the PATH, or a file by its full path; its package is the one that
# required_tools.txt names for it, which .ci/run installs, or, for a file
# whose path is known only when configuring, the one given after it.
function(todo_require what)
    set(package "${ARGV1}")
    if(package STREQUAL "")
        file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/required_tools.txt rows REGEX "^[^# ]")
        foreach(row IN LISTS rows)
            if(row MATCHES "^([^ ]+) +([^ ]+)" AND CMAKE_MATCH_1 STREQUAL what)
                set(package ${CMAKE_MATCH_2})
                break()
            endif()
        endforeach()
        if(package STREQUAL "")
            message(FATAL_ERROR "todo_require: ${what} is not in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/required_tools.txt")
        endif()
    endif()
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
