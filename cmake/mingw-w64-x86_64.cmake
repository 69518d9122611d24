# Cross-compiling the Windows program with Debian's MinGW-w64 (posix threads
# flavour, which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DQ_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DQ_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DQ_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DQ_MINGW_PREFIX}-windres)

# Debian's MinGW-w64 files, and what the project's scripts build for it
# (scripts/mingw-googletest.sh).
set(CMAKE_FIND_ROOT_PATH /usr/${DQ_MINGW_PREFIX} /usr/local/${DQ_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
