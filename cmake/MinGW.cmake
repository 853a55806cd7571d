# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads variant,
# which has std::thread and std::mutex); the programs and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALVORA_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TALVORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program runs alone: the compiler's runtime and the threads library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TALVORA_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVORA_WINE})
