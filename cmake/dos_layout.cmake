# The DOS build: the .zip holds the programs beside their documents in a
# folder VASKEL, under names of eight and three characters, as DOS takes
# them.
set(CMAKE_INSTALL_BINDIR VASKEL)
set(CMAKE_INSTALL_DOCDIR VASKEL)
