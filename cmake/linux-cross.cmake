# Linux programs for another processor, built with one of Debian's cross
# compilers (package g++-TRIPLET) and run under qemu-user.  The toolchain
# file of each processor names it, sets TODO_TRIPLET and TODO_QEMU, and
# includes this one.
set(CMAKE_SYSTEM_NAME Linux)

include(${CMAKE_CURRENT_LIST_DIR}/required_tools.cmake)
todo_require(${TODO_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${TODO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TODO_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TODO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No binfmt registration is needed: qemu is told where the target's
# dynamic loader and libraries are.  Without qemu the programs still
# build; the tests then ask for it at configure.
find_program(todo_qemu ${TODO_QEMU} NO_CACHE)
if(todo_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${todo_qemu} -L /usr/${TODO_TRIPLET})
endif()
