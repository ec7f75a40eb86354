# 64-bit ARM: cmake -DCMAKE_TOOLCHAIN_FILE=this
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LUMORA_CROSS_TRIPLE aarch64-linux-gnu)
set(LUMORA_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
