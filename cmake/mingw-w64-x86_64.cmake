# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The Qt-free registry store alone:
#   cmake -S . -B build/win64 -DVARNEL_REGISTRY_ONLY=ON \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Anything that links Qt or libjpeg also names the folder of Windows libraries
# that scripts/windows/toolchain.sh builds (the path it prints), as a CMake
# variable or in the environment:
#   -DVARNEL_WIN64_CACHE=$(scripts/windows/toolchain.sh)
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

# Programs and the Qt DLLs share one C++ runtime: the MinGW runtime DLLs
# (libstdc++, libgcc_s, libwinpthread) go beside them in the packages, and
# scripts/windows/wine.sh finds them for programs run from the build.

# The Windows Qt and libjpeg-turbo: one install prefix, searched as a second
# root beside the MinGW one. Qt's cross-built packages run the host's moc, rcc
# and uic, which must be the same Qt version (Debian's, in /usr).
if(NOT VARNEL_WIN64_CACHE AND DEFINED ENV{VARNEL_WIN64_CACHE})
  set(VARNEL_WIN64_CACHE "$ENV{VARNEL_WIN64_CACHE}")
endif()
if(VARNEL_WIN64_CACHE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VARNEL_WIN64_CACHE}")
  if(NOT "${VARNEL_WIN64_CACHE}" IN_LIST CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_PREFIX_PATH "${VARNEL_WIN64_CACHE}")
  endif()
  if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Host Qt whose tools the Windows Qt uses")
  endif()
  if(NOT QT_HOST_PATH_CMAKE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")
  endif()
endif()
# Checks CMake compiles in projects of their own see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNEL_WIN64_CACHE)

# Tests and other programs of the build run under Wine, in a Wine prefix of the
# build folder's own (scripts/windows/wine.sh).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine.sh)
  get_filename_component(_varnel_wine_sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine.sh ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_varnel_wine_sh} --prefix ${CMAKE_BINARY_DIR}/wine)
endif()
