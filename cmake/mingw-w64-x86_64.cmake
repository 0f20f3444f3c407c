# 64-bit Windows programs from Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix),
# run under Wine where a test or a build step needs to run one.
#
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKARBEN_BUILD_EDITOR=OFF

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KARBEN_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix thread model: std::thread and std::mutex work without extra code.
set(CMAKE_C_COMPILER ${KARBEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KARBEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KARBEN_MINGW_TRIPLE}-windres)

# Libraries and packages only for Windows; a Qt for Windows elsewhere is added
# with -DCMAKE_FIND_ROOT_PATH=<its folder>.
if(NOT "/usr/${KARBEN_MINGW_TRIPLE}" IN_LIST CMAKE_FIND_ROOT_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KARBEN_MINGW_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into each program, so a .exe runs
# under Wine (or on a player's machine) without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run through Wine. Debian's `wine` picks wine64 when the 32-bit
# loader is not installed.
find_program(KARBEN_WINE NAMES wine wine64 wine-stable PATHS /usr/lib/wine)
if(KARBEN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KARBEN_WINE})
endif()
