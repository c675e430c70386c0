# The DOS build: the .zip holds the programs beside their documents in a
# folder VASKEL, under names of eight and three characters, as DOS takes
# them.
set(CMAKE_INSTALL_BINDIR VASKEL)
set(CMAKE_INSTALL_DOCDIR VASKEL)
# The package to copy by hand is VASKnnn.ZIP, nnn the version's digits,
# so that its name is a DOS name too; README.TXT names it.
string(REPLACE "." "" version_digits ${PROJECT_VERSION})
set(TODO_DOS_PACKAGE VASK${version_digits})
string(LENGTH ${TODO_DOS_PACKAGE} length)
if(length GREATER 8)
    message(FATAL_ERROR "the DOS package's name ${TODO_DOS_PACKAGE} is longer than DOS takes")
endif()
