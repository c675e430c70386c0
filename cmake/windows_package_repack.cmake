# Run by CPack on the .zip it made (the Windows and the DOS one).  CPack takes the staged files in the
# order of their folder, which differs between file systems, and stores
# their times of change and access too; so the text files get CR LF line
# ends and the .zip is packed again with Info-ZIP's zip: in the order of
# the names, every file dated at SOURCE_DATE_EPOCH, no other times and no
# owners, and entries for the folders only where CPACK_TODO_FOLDER_ENTRIES
# asks for them (mode 0755 whatever the umask).  A zip holds local times:
# they are written for UTC.  Then SHA256SUMS is written beside it, as
# sha256sum writes it.
include(${CMAKE_CURRENT_LIST_DIR}/zip_packing.cmake)
# The entries are named from the folder that holds the package's top
# folder, or, in a package without one, from the package's own folder.
if(DEFINED CPACK_INCLUDE_TOPLEVEL_DIRECTORY AND NOT CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
    set(stage_parent ${CPACK_TEMPORARY_DIRECTORY})
else()
    get_filename_component(stage_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
endif()

foreach(name IN LISTS CPACK_TODO_TEXT_FILES)
    set(file ${CPACK_TEMPORARY_DIRECTORY}/${name})
    file(READ ${file} text)
    todo_with_crlf("${text}" text)
    file(WRITE ${file} "${text}")
endforeach()

set(folder_entries false)
if(CPACK_TODO_FOLDER_ENTRIES)
    set(folder_entries true)
endif()
todo_dated_entries(${stage_parent} ${CPACK_TEMPORARY_DIRECTORY} ${folder_entries} entries)
set(sums "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    todo_zip(${stage_parent} "${entries}" ${package} ${folder_entries})
    file(SHA256 ${package} sum)
    get_filename_component(name ${package} NAME)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
# The .zip is still in cpack's staging folder; it goes into this one.
file(WRITE ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS "${sums}")
