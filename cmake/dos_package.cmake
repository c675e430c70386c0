# The DOS packages, both of the same staged files and made the same from
# the same commit: VASKnnn.ZIP (dos_layout.cmake), the folder
# VASKEL with the three .EXE files, README.TXT for DOS users, LICENSE.TXT
# and the examples, to copy by hand; and VASKEL.ZIP, the same files laid
# out as FreeDOS 1.3's package manager installs them, with an LSM entry and
# the sources (freedos_package.cmake).  Every name is a DOS name, and the
# text files have CR LF line ends.  The package's own top folder would not
# be a DOS name, so it has none; the folders have entries of their own, so
# that DOS unzip programs make them.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${TODO_DOS_PACKAGE})
set(CPACK_ARCHIVE_FILE_EXTENSION .ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_TODO_FOLDER_ENTRIES ON)
# The host's strip does not know an .EXE.
set(CPACK_STRIP_FILES OFF)
set(CPACK_TODO_TEXT_FILES VASKEL/README.TXT VASKEL/LICENSE.TXT VASKEL/TODO.TXT)
set(CPACK_TODO_FREEDOS_PACKAGE VASKEL.ZIP)
set(CPACK_TODO_FREEDOS_LSM ${PROJECT_BINARY_DIR}/VASKEL.LSM)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows_package_repack.cmake
                             ${CMAKE_CURRENT_LIST_DIR}/freedos_package.cmake)
