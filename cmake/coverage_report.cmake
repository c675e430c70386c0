# Merges the raw profiles that the tests of the coverage build wrote and
# prints the line and branch coverage of the product (the tests, the
# benchmark and the system's headers left out), then each side of a branch
# that no test took, as FILE:LINE:COLUMN and the side.  Needs PROFDATA,
# COV, PROFILES, PROFILE, OBJECTS (the executables) and SOURCE_DIR; with
# UNTAKEABLE (a list of the sides that cannot be taken, named by their
# code) and LEAST (a percentage), fails where fewer of the sides that can
# be taken were taken.

cmake_policy(VERSION 3.25)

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
if(NOT DEFINED UNTAKEABLE)
    return()
endif()

# Code with its backslashes, semicolons and square brackets, which a list
# would take for its own, as placeholders.
function(escaped_code code result)
    string(REPLACE "\\" "<backslash>" code "${code}")
    string(REPLACE ";" "<semicolon>" code "${code}")
    string(REPLACE "[" "<open>" code "${code}")
    string(REPLACE "]" "<close>" code "${code}")
    set(${result} "${code}" PARENT_SCOPE)
endfunction()

# The lines of a source file, escaped, as a list.
function(read_source_lines file result)
    file(READ ${SOURCE_DIR}/${file} text)
    escaped_code("${text}" text)
    string(REPLACE "\n" ";" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS ${UNTAKEABLE} named_lines ENCODING UTF-8 REGEX "^[^#]")
set(named_count 0)
set(named_files)
set(untaken_named)
set(can_be_taken)
foreach(side IN LISTS missed)
    string(REGEX MATCH "^(.+):([0-9]+):[0-9]+: (true|false)$" _ "${side}")
    set(file ${CMAKE_MATCH_1})
    set(line ${CMAKE_MATCH_2})
    set(which ${CMAKE_MATCH_3})
    string(MAKE_C_IDENTIFIER "${file}" file_id)
    if(NOT DEFINED source_${file_id})
        read_source_lines(${file} source_${file_id})
    endif()
    math(EXPR index "${line} - 1")
    list(GET source_${file_id} ${index} text)
    set(named FALSE)
    foreach(entry IN LISTS named_lines)
        string(REGEX MATCH "^([^\t]+)\t([a-z]+)\t(.+)$" _ "${entry}")
        if(NOT CMAKE_MATCH_1 STREQUAL file)
            continue()
        endif()
        if(NOT CMAKE_MATCH_2 STREQUAL "either" AND NOT CMAKE_MATCH_2 STREQUAL which)
            continue()
        endif()
        escaped_code("${CMAKE_MATCH_3}" code)
        string(FIND "${text}" "${code}" at)
        if(at GREATER_EQUAL 0)
            set(named TRUE)
            break()
        endif()
    endforeach()
    if(named)
        math(EXPR named_count "${named_count} + 1")
    else()
        list(APPEND can_be_taken "${side}")
    endif()
endforeach()
math(EXPR takeable "${sides} - ${named_count}")
list(LENGTH can_be_taken left)
# In hundredths of a percent, rounded down.
math(EXPR share "${taken} * 10000 / ${takeable}")
math(EXPR whole "${share} / 100")
math(EXPR hundredths "${share} % 100")
if(hundredths LESS 10)
    set(hundredths "0${hundredths}")
endif()
string(JOIN "\n  " listed_left ${can_be_taken})
message(NOTICE "${named_count} of the missed sides cannot be taken on this machine (${UNTAKEABLE}); "
               "of the ${takeable} that can, ${taken} were taken: ${whole}.${hundredths} %")
if(left GREATER 0)
    message(NOTICE "The ${left} missed that can be taken:\n  ${listed_left}")
endif()
math(EXPR least_share "${LEAST} * 100")
if(share LESS least_share)
    message(FATAL_ERROR "Fewer than ${LEAST} % of the branch sides that can be taken were taken.")
endif()
