# Merges the raw profiles that the tests of the coverage build wrote and
# prints the line and branch coverage of the product (the tests, the
# benchmark and the system's headers left out), then each side of a branch
# that no test took, as FILE:LINE:COLUMN and the side.  Needs PROFDATA,
# COV, PROFILES, PROFILE, OBJECTS (the executables) and SOURCE_DIR.

file(GLOB raw_profiles ${PROFILES}/*.profraw)
# A program without product code writes an empty profile.
set(written)
foreach(raw IN LISTS raw_profiles)
    file(SIZE ${raw} size)
    if(size GREATER 0)
        list(APPEND written ${raw})
    endif()
endforeach()
if(NOT written)
    message(FATAL_ERROR "No profiles in ${PROFILES}: run the tests of the coverage build first "
                        "(ctest --preset coverage).")
endif()
# A profile cut short by a program ended while it wrote it is left out,
# with a warning, rather than failing the report.
execute_process(COMMAND ${PROFDATA} merge -sparse --failure-mode=all -o ${PROFILE} ${written}
    COMMAND_ERROR_IS_FATAL ANY)

# The executables that hold product code, the first named apart.
set(objects)
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${COV} export -summary-only -instr-profile=${PROFILE} ${object}
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        if(objects)
            list(APPEND objects -object)
        endif()
        list(APPEND objects ${object})
    endif()
endforeach()
set(options -instr-profile=${PROFILE} -path-equivalence=.,${SOURCE_DIR}
    "-ignore-filename-regex=^/usr/|/(tests|bench|build)/")

# An inline function that a program does not use is recorded there with no
# count, and taken as a mismatch with the programs that use it: a warning
# that says nothing about the tests, left out.
function(run_coverage_tool result)
    execute_process(COMMAND ${COV} ${ARGN} ${objects} ${options}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX REPLACE "warning: [0-9]+ functions have mismatched data\n" "" errors "${errors}")
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "llvm-cov ${ARGV1} failed (${status}):\n${errors}")
    endif()
    set(${result} "${output}" PARENT_SCOPE)
endfunction()

run_coverage_tool(table report -show-region-summary=false)
string(REPLACE "${SOURCE_DIR}/" "" table "${table}")
message(NOTICE "Coverage of the product by the tests:\n${table}")

# Each branch, once for each instantiation of its template: a side counts
# as taken where any instantiation took it.
run_coverage_tool(listing show -show-branches=count -show-line-counts=false -show-expansions=false
    -show-instantiations=true)
# A file's part begins with its name, on a line of its own; llvm-cov names
# the files from the folder that holds them all.
string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*:\n|Branch \\([0-9]+:[0-9]+\\): \\[True: [^,]+, False: [^]]+\\]"
    items "${listing}")
set(branches)
set(file "")
foreach(item IN LISTS items)
    if(item MATCHES "^\n?([^\n]*):\n$")
        set(file ${CMAKE_MATCH_1})
        if(IS_ABSOLUTE ${file})
            file(RELATIVE_PATH file ${SOURCE_DIR} ${file})
        endif()
        continue()
    endif()
    string(REGEX MATCH "^Branch \\(([0-9]+):([0-9]+)\\): \\[True: ([^,]+), False: ([^]]+)\\]$" _ "${item}")
    set(branch "${file}:${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
    string(MAKE_C_IDENTIFIER "${branch}" id)
    if(NOT DEFINED taken_${id}_true)
        list(APPEND branches ${branch})
        set(taken_${id}_true FALSE)
        set(taken_${id}_false FALSE)
    endif()
    if(NOT CMAKE_MATCH_3 STREQUAL "0")
        set(taken_${id}_true TRUE)
    endif()
    if(NOT CMAKE_MATCH_4 STREQUAL "0")
        set(taken_${id}_false TRUE)
    endif()
endforeach()

set(missed)
foreach(branch IN LISTS branches)
    string(MAKE_C_IDENTIFIER "${branch}" id)
    foreach(side IN ITEMS true false)
        if(NOT taken_${id}_${side})
            list(APPEND missed "${branch}: ${side}")
        endif()
    endforeach()
endforeach()
list(LENGTH branches count)
math(EXPR sides "2 * ${count}")
list(LENGTH missed missed_count)
math(EXPR taken "${sides} - ${missed_count}")
string(JOIN "\n  " listed ${missed})
message(NOTICE "${taken} of ${sides} branch sides taken; the ${missed_count} missed:\n  ${listed}")
