# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack writes each member of a .deb (debian-binary, control.tar.gz,
# data.tar.gz) into its ar archive with the mode its file got on disk, from
# the umask; this writes the mode that dpkg-deb gives every member, 100644,
# into each member's header, so that the umask of the build does not show.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(READ ${package} magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    set(mode ${package}.mode)
    file(WRITE ${mode} "100644  ")
    file(SIZE ${package} size)
    # Each header: name 16 bytes, time 12, owner 6, group 6, mode 8, size
    # 10, then "`\n"; each member is padded to an even size.
    set(at 8)
    while(at LESS size)
        file(READ ${package} header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(SUBSTRING "${header}" 58 2 end)
        string(STRIP "${member_size}" member_size)
        if(NOT end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package} has no ar member header at ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
            INPUT_FILE ${mode} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cannot write the mode of a member of ${package}")
        endif()
        math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(REMOVE ${mode})
endforeach()
