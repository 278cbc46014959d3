# Cross-building the 32-bit Windows servers with Debian's mingw-w64 (the
# -posix thread flavour, so std::thread and std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(NX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${NX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
