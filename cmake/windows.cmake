# The Windows build: programs that run on a bare Windows machine, built
# here with MinGW-w64 and tested under Wine.

# Each program carries its resources: the application manifest.
enable_language(RC)

# No runtime DLLs to ship beside the programs, and no link time stamp, so
# that the same sources give the same .exe files.
add_link_options(-static -Wl,--no-insert-timestamp)

# The .zip holds the programs beside their documents.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DOCDIR .)

# Wine, quiet and with a prefix of its own in the build folder, for the
# tests; the programs build without it.  The prefix is made, and the Wine
# server started, by the tests' fixture (tests/windows/windows_tests.cmake).
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(TODO_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
    get_filename_component(wine_folder ${TODO_WINE} DIRECTORY)
    set(TODO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
    # Under a locale that is not UTF-8, Wine hands a name beyond ASCII to a
    # program mangled.
    set(TODO_WINE_ENVIRONMENT
        LANG=C.UTF-8 WINEDEBUG=-all WINEPREFIX=${TODO_WINE_PREFIX} WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=
        TODO_WINE=${TODO_WINE} TODO_WINESERVER=${wine_folder}/wineserver)
    set(TODO_WINE_RUNNER ${TODO_WINE})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${TODO_WINE_ENVIRONMENT} ${TODO_WINE_RUNNER})
endif()

# Expands wildcards in a program's arguments, as cmd.exe does not.
function(todo_expand_wildcards program)
    target_link_libraries(${program} PRIVATE todo_wildcard_arguments)
endfunction()
