# Read by CPack before it stages the files: SOURCE_DATE_EPOCH, where it is
# not set, becomes the time of the last commit (or the release date out of
# a git checkout).  strip writes it into each .exe in place of the time of
# packing, and the .zip dates every file at it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_TODO_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND date -u -d "${CPACK_TODO_RELEASE_DATE}" +%s
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
