# The DOS build: the .zip holds the programs beside their documents, under
# names of eight and three characters, as DOS takes them.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DOCDIR .)
