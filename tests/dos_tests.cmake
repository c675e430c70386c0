# The DOS build's tests, run under DOSBox.
add_executable(run dos_runner.cpp)
target_link_libraries(run PRIVATE todo_product todo_warnings)
todo_dos_program(run)
