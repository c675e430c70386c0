# The Windows programs' version resources. Each program has one resource
# script in its folder (vaskel/vaskel.rc, csvlist/csvlist.rc,
# lbllist/lbllist.rc), compiled by windres (windows.cmake enables RC); its
# version resource comes from common/version_info.rc2, filled in from
# project() and the copyright line of LICENSE through version_info.h, which
# is made here.

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(TODO_COPYRIGHT "Copyright (c) ${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(resource_folder ${PROJECT_BINARY_DIR}/resources)
file(CONFIGURE OUTPUT ${resource_folder}/version_info.h CONTENT [[
// Made by cmake/windows_resources.cmake from project() and LICENSE.
#define TODO_VERSION_NUMBERS @PROJECT_VERSION_MAJOR@,@PROJECT_VERSION_MINOR@,@PROJECT_VERSION_PATCH@,0
#define TODO_VERSION "@PROJECT_VERSION@"
#define TODO_PRODUCT "@PROJECT_NAME@"
#define TODO_COMPANY "The @PROJECT_NAME@ project"
#define TODO_COPYRIGHT "@TODO_COPYRIGHT@"
]] @ONLY)
include_directories($<$<COMPILE_LANGUAGE:RC>:${resource_folder}>)
