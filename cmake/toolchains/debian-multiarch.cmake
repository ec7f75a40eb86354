# Shared by the ARM toolchain files: Debian's cross compiler for
# LUMORA_CROSS_TRIPLE and that architecture's Qt from multiarch
# (/usr/lib/TRIPLE), with the host's own Qt tools running moc and rcc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LUMORA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LUMORA_CROSS_TRIPLE}-g++)
# find_package looks in /usr/lib/TRIPLE/cmake instead of the host's folder.
set(CMAKE_LIBRARY_ARCHITECTURE ${LUMORA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The host Qt of the same version supplies the tools.
set(QT_HOST_PATH /usr)
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                OUTPUT_VARIABLE lumora_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${lumora_build_multiarch}/cmake)

# Programs built here (tests, try_run) run under user-mode emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMORA_CROSS_EMULATOR})
