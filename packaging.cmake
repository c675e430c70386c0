# CPack: a .tar.gz and a .deb of the installed programs, pages and documents.
set(CPACK_PACKAGE_NAME vaskel)
set(CPACK_PACKAGE_VENDOR "The vaskel project")
set(CPACK_PACKAGE_CONTACT "The vaskel project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "vaskel converts a line-oriented 1.4 to-do file into a 1.5 CSV item file,\ncsvlist prints a 1.5 file in expanded form, and lbllist prints the\n33-byte label field at byte offset 120 of files. All text follows MS-DOS\nconventions: CR LF line ends, 0x1A ends the data.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The vaskel project")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(WIN32)
    include(cmake/windows_package.cmake)
else()
    # Debian tools look for the license in the package's copyright file.
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()

include(CPack)
