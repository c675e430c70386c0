# The Windows build's tests: the unit tables and the corpus replays,
# cross-built and run under the emulator (Wine).

add_executable(todo_tests
    test_files.cpp
    conversion_test.cpp
    dos_text_test.cpp
    listing_test.cpp
    number_test.cpp
    system_test.cpp)
target_link_libraries(todo_tests PRIVATE todo_in_memory todo_label GTest::gtest_main todo_warnings)
add_test(NAME windows_unit_tests COMMAND todo_tests)

add_subdirectory(fuzz)
