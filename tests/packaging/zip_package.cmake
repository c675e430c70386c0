# What the package tests of the .zip packages (Windows and DOS) share:
# the .zip built twice at SOURCE_DATE_EPOCH, under the umasks 022 and 077,
# both the same, every entry
# dated then and the entries as expected, unpacked, and its text files
# what was built, with CR LF line ends.  Needs BUILD_DIR and WORK_DIR.
set(epoch 1700000000) # 14 Nov 2023, 22:13:20 UTC

# Builds `zip_name` twice, checks its entries against `expected_entries`
# (in their order) and unpacks it into ${WORK_DIR}/unpacked.
function(todo_check_zip zip_name expected_entries)
    file(REMOVE_RECURSE ${WORK_DIR})
    set(runs first second)
    set(umasks 022 077)
    foreach(run umask IN ZIP_LISTS runs umasks)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                                sh -c "umask ${umask} && exec \"$@\"" sh
                                cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/${run}
            RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cpack failed: ${status}\n${output}")
        endif()
    endforeach()
    todo_check_built_zip(${zip_name} "${expected_entries}" unpacked)
endfunction()

# Checks `zip_name`, another package of the two builds of todo_check_zip,
# as that does, and unpacks it into ${WORK_DIR}/${unpacked}.
function(todo_check_built_zip zip_name expected_entries unpacked)
    set(zip ${WORK_DIR}/first/${zip_name})
    if(NOT EXISTS ${zip})
        message(FATAL_ERROR "no ${zip_name} was built")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${zip} ${WORK_DIR}/second/${zip_name}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "two builds of ${zip_name} differ")
    endif()

    todo_zip_entries(${zip} files)
    if(NOT files STREQUAL expected_entries)
        message(FATAL_ERROR "the .zip holds, in this order: ${files}\nexpected: ${expected_entries}")
    endif()

    set(unpacked ${WORK_DIR}/${unpacked})
    file(MAKE_DIRECTORY ${unpacked})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot unpack ${zip}")
    endif()
endfunction()

# The entries of the .zip `zip`, in their order, into `out`; each must be
# dated at SOURCE_DATE_EPOCH.
function(todo_zip_entries zip out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar tvf ${zip}
        OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot list ${zip}")
    endif()
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(entries)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* " "" path "${line}")
        list(APPEND entries ${path})
        if(NOT line MATCHES " 14 Nov +2023 ")
            message(FATAL_ERROR "${zip}: not dated at SOURCE_DATE_EPOCH: ${line}")
        endif()
    endforeach()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# Checks that the unpacked file `entry` is `text` with CR LF line ends
# (`text` may have them already); of the .zip unpacked into
# ${WORK_DIR}/unpacked, or into the folder of WORK_DIR given after `text`.
function(todo_check_crlf_text entry text)
    set(unpacked unpacked)
    if(ARGC GREATER 2)
        set(unpacked ${ARGV2})
    endif()
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    get_filename_component(name ${entry} NAME)
    file(WRITE ${WORK_DIR}/${name}.crlf "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${name}.crlf ${WORK_DIR}/${unpacked}/${entry}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${entry} in the .zip is not what was built, with CR LF line ends")
    endif()
endfunction()

# The unsigned little-endian number of `size` bytes at `offset` of `file`.
function(todo_read_number file offset size out)
    file(READ ${file} hex OFFSET ${offset} LIMIT ${size} HEX)
    set(value 0)
    math(EXPR last "${size} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR at "2 * ${i}")
        string(SUBSTRING ${hex} ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()
