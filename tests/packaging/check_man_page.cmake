# Renders a manual page with every groff warning on and fails on any
# warning or error, or when a section a user looks for is missing.
find_program(GROFF groff REQUIRED)
execute_process(COMMAND ${GROFF} -ww -z -man ${PAGE}
    RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()
file(READ ${PAGE} source)
foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS CAVEATS EXAMPLES "SEE ALSO")
    if(NOT source MATCHES "\n\\.SH ${section}\n")
        message(FATAL_ERROR "${PAGE} has no ${section} section")
    endif()
endforeach()
