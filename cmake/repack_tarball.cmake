# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack writes the entries of a .tar.gz in the order the file system lists
# them and with the owners and modes found on disk; this rewrites each with
# the entries sorted by name, owned by root, with normalised modes and the
# time stamp of cpack_project_config.cmake, so that two builds of one commit
# give the same bytes. The .deb is already written that way by cpack.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a time in seconds: '$ENV{SOURCE_DATE_EPOCH}'")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.tar\\.gz$")
        continue()
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree})
    execute_process(COMMAND tar -xzf ${package} -C ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE ${tree} ${tree}/*)
    execute_process(
        COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner
                --mtime=@$ENV{SOURCE_DATE_EPOCH} --mode=u+rwX,go+rX,go-w -C ${tree} -cf - ${top}
        COMMAND gzip -9n
        OUTPUT_FILE ${package}.new RESULTS_VARIABLE statuses)
    if(NOT statuses STREQUAL "0;0")
        message(FATAL_ERROR "repacking ${package} failed: ${statuses}")
    endif()
    file(RENAME ${package}.new ${package})
    file(REMOVE_RECURSE ${tree})
endforeach()
