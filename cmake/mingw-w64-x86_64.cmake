# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# Only the Qt-free registry store builds this way:
#   cmake -S . -B build/win64 -DVARNEL_REGISTRY_ONLY=ON \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARNEL_MINGW_PREFIX x86_64-w64-mingw32)

# The posix thread model gives std::thread (the tests use it) with GCC 12.
find_program(VARNEL_MINGW_CXX NAMES ${VARNEL_MINGW_PREFIX}-g++-posix ${VARNEL_MINGW_PREFIX}-g++ REQUIRED)
find_program(VARNEL_MINGW_CC NAMES ${VARNEL_MINGW_PREFIX}-gcc-posix ${VARNEL_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${VARNEL_MINGW_CC})
set(CMAKE_CXX_COMPILER ${VARNEL_MINGW_CXX})
set(CMAKE_RC_COMPILER ${VARNEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VARNEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no MinGW runtime DLLs needed beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
