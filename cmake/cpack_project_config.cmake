# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).

# Every file in the packages carries one time: SOURCE_DATE_EPOCH when it is
# set, else the time of the commit built, else that of CMakeLists.txt (in
# an unpacked source package, whose files all carry the commit's time).
# cpack itself reads SOURCE_DATE_EPOCH for the .deb.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} rev-parse --show-toplevel
        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(status STREQUAL "0")
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${CPACK_TODO_SOURCE_DIR}" source)
    endif()
    if(status STREQUAL "0" AND top STREQUAL source)
        execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    else()
        file(TIMESTAMP ${CPACK_TODO_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# Only the source package installs directories: there, copy exactly the
# files git tracks into the folder it packs, leaving out build folders and
# anything else that lies in the tree.
if(CPACK_INSTALLED_DIRECTORIES)
    execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} -c core.quotePath=false ls-files
        OUTPUT_VARIABLE tracked RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "The source package is made from a git checkout: ${error}")
    endif()
    file(REMOVE_RECURSE ${CPACK_TODO_SOURCE_STAGE})
    string(REPLACE "\n" ";" tracked "${tracked}")
    foreach(path IN LISTS tracked)
        if(path STREQUAL "")
            continue()
        endif()
        get_filename_component(folder ${CPACK_TODO_SOURCE_STAGE}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(COPY_FILE ${CPACK_TODO_SOURCE_DIR}/${path} ${CPACK_TODO_SOURCE_STAGE}/${path})
    endforeach()
    set(CPACK_IGNORE_FILES "")
endif()
