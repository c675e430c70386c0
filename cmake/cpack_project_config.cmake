# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE):
# the .tar.gz and the .deb, the source package, the Windows .zip and the
# DOS ones.

# Whether the source folder is a git checkout of its own. An unpacked
# source package is none, even where it lies inside another repository.
execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_VARIABLE error)
file(REAL_PATH "${CPACK_TODO_SOURCE_DIR}" source)
set(checkout FALSE)
if(NOT status STREQUAL "0")
    string(STRIP "git: ${status} ${error}" not_checkout)
else()
    file(REAL_PATH "${top}" top)
    if(top STREQUAL source)
        set(checkout TRUE)
    else()
        set(not_checkout "its git checkout is ${top}")
    endif()
endif()
# For the FreeDOS package's sources (freedos_package.cmake).
set(CPACK_TODO_SOURCE_IS_CHECKOUT ${checkout})

# Every file in every package carries one time: SOURCE_DATE_EPOCH when it
# is set, else the time of the commit built, else that of CMakeLists.txt
# (in an unpacked source package, whose files all carry the commit's time).
# cpack itself reads SOURCE_DATE_EPOCH for the .deb, and the Windows strip
# writes it into each .exe.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    if(checkout)
        execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    else()
        file(TIMESTAMP ${CPACK_TODO_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# Only the source package installs directories: there, unpack the commit at
# HEAD (git archive) into the folder it packs, so that neither a change not
# committed nor an untracked file or build folder goes into it.
if(CPACK_INSTALLED_DIRECTORIES)
    if(NOT checkout)
        message(FATAL_ERROR "The source package is the commit at HEAD of a git checkout of this project, "
                            "and ${source} is not the top of one (${not_checkout})")
    endif()
    file(REMOVE_RECURSE ${CPACK_TODO_SOURCE_STAGE})
    file(MAKE_DIRECTORY ${CPACK_TODO_SOURCE_STAGE})
    execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} archive --format=tar HEAD
        COMMAND tar -xf - -C ${CPACK_TODO_SOURCE_STAGE}
        RESULTS_VARIABLE statuses ERROR_VARIABLE error)
    if(NOT statuses STREQUAL "0;0")
        message(FATAL_ERROR "git archive HEAD | tar -x failed (${statuses}): ${error}")
    endif()
    set(CPACK_IGNORE_FILES "")
endif()
