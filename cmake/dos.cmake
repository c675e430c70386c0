# MS-DOS programs: small-model .EXE files for 16-bit real mode on any 386
# or later (64 KiB of code, and 64 KiB for data, heap and stack), compiled
# by clang for i386 with 16-bit code, linked by ld.lld with dos/exe.ld
# into an ELF file and cut to the .EXE by llvm-objcopy.  Nothing comes
# from another DOS compiler or library: the start-up code, the C library
# functions and the heap are the project's own, in dos/.  Run and tested
# under DOSBox.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR i386)

include(${CMAKE_CURRENT_LIST_DIR}/required_tools.cmake)
todo_require(clang++)
todo_require(ld.lld)
todo_require(llvm-objcopy)
find_program(TODO_DOS_LINKER ld.lld REQUIRED)
find_program(TODO_DOS_OBJCOPY llvm-objcopy REQUIRED)
# The i686 target finds the C++ headers of Debian's i686 cross compiler;
# only their templates and declarations are used.
todo_require(i686-linux-gnu-g++)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m elf_i386 -static -nostdlib --gc-sections --no-check-sections")
# A program is linked by ld.lld on its own into an ELF file, whose
# sections the linker script lays out as the .EXE image (header, code,
# data), and cut from it by objcopy.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${TODO_DOS_LINKER} <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>.elf && ${TODO_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
# The compiler checks build a library, which needs no start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The blocks of the programs' reads and writes: the engine's own size
# would not fit in the data segment.  Another size is given when a build
# folder is made (-DTODO_BLOCK_SIZE=4096), to measure it.
set(TODO_BLOCK_SIZE 2048 CACHE STRING "Bytes of a block of the DOS programs' reads and writes")
string(APPEND CMAKE_CXX_FLAGS_INIT " -DTODO_BLOCK_SIZE=${TODO_BLOCK_SIZE}")
