# CPack: a .tar.gz and a .deb of the installed programs, pages and documents,
# a .tar.gz of the commit's source files, and SHA256SUMS over the three. Two
# builds of the same commit give the same bytes: cpack_project_config.cmake
# takes the time stamp from the commit, repack_tarball.cmake fixes the order
# and owners of the .tar.gz files, and deb_member_modes.cmake the modes of
# the .deb's members.
set(CPACK_PACKAGE_NAME vaskel)
set(CPACK_PACKAGE_VENDOR "The vaskel project")
set(CPACK_PACKAGE_CONTACT "The vaskel project")
# The synopsis, in lower case as Debian writes it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "vaskel converts a line-oriented 1.4 to-do file into a 1.5 CSV item file,\ncsvlist prints a 1.5 file in expanded form, and lbllist prints the\n33-byte label field at byte offset 120 of files. All text follows MS-DOS\nconventions: CR LF line ends, 0x1A ends the data.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
string(TOLOWER ${CMAKE_SYSTEM_NAME} system)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${system}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_TODO_BINARY_TARBALL ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(CPACK_STRIP_FILES ON)

# Debian policy wants a mail address here, which the project has not.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TODO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The time stamp of every package, and the source package's files.
set(CPACK_TODO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake)
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
elseif(TODO_DOS)
    include(${CMAKE_CURRENT_LIST_DIR}/dos_package.cmake)
else()
    # Everything installed, and the Debian change log and copyright file,
    # which a plain install leaves out (debian_layout.cmake).
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/;${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_SOURCE_GENERATOR TGZ)
    set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
    set(CPACK_TODO_SOURCE_TARBALL ${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz)
    set(CPACK_TODO_SOURCE_STAGE ${PROJECT_BINARY_DIR}/source-package)
    set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${CPACK_TODO_SOURCE_STAGE};/")
    set(CPACK_SOURCE_IGNORE_FILES "")
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/repack_tarball.cmake
                                 ${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake
                                 ${PROJECT_SOURCE_DIR}/cmake/package_sums.cmake)
endif()

include(CPack)
