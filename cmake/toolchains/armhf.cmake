# 32-bit ARM (hard float), the phones' own kind: cmake -DCMAKE_TOOLCHAIN_FILE=this
set(CMAKE_SYSTEM_PROCESSOR arm)
set(LUMORA_CROSS_TRIPLE arm-linux-gnueabihf)
set(LUMORA_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
