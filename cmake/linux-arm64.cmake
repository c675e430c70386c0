# 64-bit ARM Linux programs: `char` is unsigned.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TODO_TRIPLET aarch64-linux-gnu)
set(TODO_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
