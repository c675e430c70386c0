# 64-bit IBM Z Linux programs: big-endian, and `char` is unsigned.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TODO_TRIPLET s390x-linux-gnu)
set(TODO_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
