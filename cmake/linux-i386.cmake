# 32-bit x86 Linux programs.  The compiler's baseline has no SSE2, so the
# plain forms of the byte scans are the ones built.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TODO_TRIPLET i686-linux-gnu)
set(TODO_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
