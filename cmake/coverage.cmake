# Clang's source-based coverage of the product by every Linux test: each
# program and test program counts what it runs and writes a raw profile at
# its end, where LLVM_PROFILE_FILE says (the coverage test preset names
# build/coverage/profiles); the coverage_report target merges them and
# prints the line and branch coverage of the product and each branch side
# that no test took.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TODO_COVERAGE needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()
string(REGEX MATCH "^[0-9]+" clang_major ${CMAKE_CXX_COMPILER_VERSION})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
    OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
todo_require(${runtime_dir}/libclang_rt.profile-${CMAKE_SYSTEM_PROCESSOR}.a libclang-rt-${clang_major}-dev)
todo_require(llvm-profdata-${clang_major} llvm-${clang_major})
todo_require(llvm-cov-${clang_major} llvm-${clang_major})
find_program(TODO_LLVM_PROFDATA llvm-profdata-${clang_major} REQUIRED)
find_program(TODO_LLVM_COV llvm-cov-${clang_major} REQUIRED)

# Only the product counts: its functions, also those of its headers that a
# test program compiles, but not the tests' own, nor the standard
# library's, whose counters the tests' threads would share.
set(product_folders common items vaskel csvlist lbllist dos)
list(TRANSFORM product_folders REPLACE "(.+)" "src:${PROJECT_SOURCE_DIR}/\\1/*")
string(JOIN "\n" product_list ${product_folders})
file(WRITE ${PROJECT_BINARY_DIR}/counted_sources.txt "${product_list}\n")
# The optimised builds map the source folder to `.`; so the names that the
# profiles hold are of the source folder, where the report runs, and not
# of the build folder, which would be taken for their folder.
add_compile_options(-fprofile-instr-generate -fcoverage-mapping -fcoverage-compilation-dir=.
                    -fprofile-list=${PROJECT_BINARY_DIR}/counted_sources.txt)
add_link_options(-fprofile-instr-generate)
# For a library preloaded into the programs, which must not bring a second
# profile runtime: its compile options, and its link options, since clang
# links the runtime for any -fprofile-instr-generate, taken back or not.
set(TODO_NOT_COUNTED -fno-profile-instr-generate -fno-coverage-mapping)
set(TODO_NOT_COUNTED_LINK -noprofilelib)

set(TODO_PROFILES ${PROJECT_BINARY_DIR}/profiles)
# Each build starts the profiles afresh, so that a report counts only the
# tests of the programs it reports on.
add_custom_target(coverage_profiles_cleared ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TODO_PROFILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TODO_PROFILES}
    VERBATIM)

# The executables built in `folder` and below it.
function(todo_executables_in folder result)
    set(found)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(below IN LISTS folders)
        todo_executables_in(${below} more)
        list(APPEND found ${more})
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every executable may hold product code that a test ran, the test
# programs as much as the programs.
function(todo_add_coverage_report)
    todo_executables_in(${PROJECT_SOURCE_DIR} executables)
    set(objects)
    foreach(target IN LISTS executables)
        list(APPEND objects $<TARGET_FILE:${target}>)
    endforeach()
    add_custom_target(coverage_report
        COMMAND ${CMAKE_COMMAND} -DPROFDATA=${TODO_LLVM_PROFDATA} -DCOV=${TODO_LLVM_COV}
                -DPROFILES=${TODO_PROFILES} -DPROFILE=${PROJECT_BINARY_DIR}/coverage.profdata
                "-DOBJECTS=${objects}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                -DUNTAKEABLE=${PROJECT_SOURCE_DIR}/doc/coverage_untakeable.txt -DLEAST=98
                -P ${PROJECT_SOURCE_DIR}/cmake/coverage_report.cmake
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        VERBATIM)
endfunction()
