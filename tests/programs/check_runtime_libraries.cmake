# Each program needs the C library alone at run time: no C++ runtime
# library and no libgcc_s among the NEEDED entries of its dynamic section.
# The C library's own dynamic loader may be named too (on 64-bit ARM it
# holds the stack protector's guard).  Needs PROGRAMS, a list of paths.
cmake_minimum_required(VERSION 3.25)
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND readelf -d ${program} RESULT_VARIABLE status OUTPUT_VARIABLE dynamic ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "readelf -d ${program} failed (${status}):\n${error}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
    set(libraries)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
        if(NOT library MATCHES "^ld-linux[-a-z0-9_.]*\\.so\\.[0-9]+$")
            list(APPEND libraries ${library})
        endif()
    endforeach()
    if(NOT libraries STREQUAL "libc.so.6")
        message(FATAL_ERROR "${program} needs ${libraries}, not the C library alone:\n${dynamic}")
    endif()
endforeach()
