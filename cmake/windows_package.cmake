# The Windows package: vaskel-VERSION-win64.zip with the three .exe files,
# README.txt for Windows users, LICENSE.txt and the examples todo.txt and
# disk.lbl, its text files with CR LF line ends, made the same from the
# same commit.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${TODO_WINDOWS_FOLDER})
set(CPACK_TODO_TEXT_FILES README.txt LICENSE.txt todo.txt)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows_package_repack.cmake)
