# The DOS package: vaskel-VERSION-dos.zip with the folder VASKEL, which
# holds the three .EXE files, README.TXT for DOS users and LICENSE.TXT,
# its text files with CR LF line ends, made the same from the same commit.
# The package's own top folder would not be a DOS name, so it has none.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The host's strip does not know an .EXE.
set(CPACK_STRIP_FILES OFF)
set(CPACK_TODO_TEXT_FILES VASKEL/README.TXT VASKEL/LICENSE.TXT)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows_package_repack.cmake)
