# The libraries the Windows programs load, for the build tree and the packages.
#
# Qt and libjpeg-turbo are DLLs of the tool chain cache (scripts/windows/
# toolchain.sh), and the programs share GCC's C++ runtime DLLs with them. In
# the build tree, programs run under Wine find them through WINEPATH
# (scripts/windows/wine.sh); the install (the portable folder and the
# setup program) puts them beside the programs, as windeployqt lays a Qt
# program out: the DLLs in the program folder, the plug-ins in platforms\,
# styles\ and imageformats\ below it, where Qt looks for them next to the
# program. The third-party notices and the licence texts go with them.
if(NOT WIN32 OR VARNEL_REGISTRY_ONLY)
  return()
endif()

set(_cache "${VARNEL_WIN64_CACHE}")
if(NOT EXISTS "${_cache}/notices/versions.txt")
  message(FATAL_ERROR "The Windows tool chain cache ${_cache} has no notices folder: "
                      "it was built by an older toolchain.sh; build it again with scripts/windows/toolchain.sh")
endif()

# GCC's runtime DLLs, where the compiler finds them.
set(_runtime_dlls)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" REALPATH)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} knows no ${name}")
  endif()
  list(APPEND _runtime_dlls "${path}")
endforeach()

# Programs of the build run under Wine with the cache's and the runtime's DLL
# folders on WINEPATH; the cache's Qt finds its plug-ins beside its DLLs.
# scripts/windows/wine.sh reads the folders from the build's cache when it
# runs a program of the build tree (CTest's tests among them).
set(_dll_dirs "${_cache}/bin")
foreach(dll ${_runtime_dlls})
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND _dll_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES _dll_dirs)
string(REPLACE ";" ":" _dll_path "${_dll_dirs}")
set(VARNEL_WINE_DLL_PATH "${_dll_path}" CACHE INTERNAL
    "Host folders of the DLLs the build's programs load under Wine, separated by colons")

# The side picture of the setup program's first and last pages (setup.sh),
# drawn from the program's icon.
_varnel_svg_renderer(_renderer)
set(_setup_panel ${CMAKE_BINARY_DIR}/setup/panel.bmp)
add_custom_command(OUTPUT ${_setup_panel}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/setup
  COMMAND ${_renderer} panel ${CMAKE_SOURCE_DIR}/resources/icons/varnel.svg ${_setup_panel} 164 314
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/varnel.svg ${_renderer} varnel_svg_render
  COMMENT "Drawing the setup program's side picture"
  VERBATIM)
add_custom_target(varnel_setup_pictures ALL DEPENDS ${_setup_panel})

# ---- install: DLLs and plug-ins ---------------------------------------------------
set(_qt_dlls)
foreach(module Core Gui Widgets)
  list(APPEND _qt_dlls "$<TARGET_FILE:Qt6::${module}>")
endforeach()
set(_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll)
foreach(plugin ${_plugins})
  if(NOT EXISTS "${_cache}/plugins/${plugin}")
    message(FATAL_ERROR "The Windows Qt of ${_cache} has no plug-in ${plugin}")
  endif()
  get_filename_component(dir "${plugin}" DIRECTORY)
  install(FILES "${_cache}/plugins/${plugin}" DESTINATION ${VARNEL_INSTALL_BINDIR}/${dir})
endforeach()
file(GLOB _jpeg_dll "${_cache}/bin/libjpeg-*.dll")
if(NOT _jpeg_dll)
  message(FATAL_ERROR "The Windows tool chain cache ${_cache} has no libjpeg DLL")
endif()
install(FILES ${_qt_dlls} ${_jpeg_dll} ${_runtime_dlls} DESTINATION ${VARNEL_INSTALL_BINDIR})

# ---- install: notices ----------------------------------------------------------------
file(STRINGS "${_cache}/notices/versions.txt" _versions)
foreach(line ${_versions})
  if(line MATCHES "^qt=(.*)$")
    set(QT_SOURCE_VERSION "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^libjpeg-turbo=(.*)$")
    set(JPEG_SOURCE_VERSION "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(VARNEL_VERSION "${PROJECT_VERSION}")
set(QT_VERSION "${Qt6Core_VERSION}")
set(QT_VERSION_MAJOR_MINOR "${Qt6Core_VERSION_MAJOR}.${Qt6Core_VERSION_MINOR}")
string(REGEX REPLACE "^[0-9]+:" "" JPEG_VERSION "${JPEG_SOURCE_VERSION}")
string(REGEX REPLACE "[-+~].*$" "" JPEG_VERSION "${JPEG_VERSION}")
set(GCC_VERSION "${CMAKE_CXX_COMPILER_VERSION}")
set(VARNEL_NOTICES_FILE ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
configure_file(${CMAKE_SOURCE_DIR}/resources/notices/windows-notices.txt.in ${VARNEL_NOTICES_FILE}
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${VARNEL_NOTICES_FILE} DESTINATION ${VARNEL_INSTALL_DOCDIR})
install(DIRECTORY "${_cache}/notices/Qt" "${_cache}/notices/libjpeg-turbo"
        DESTINATION ${VARNEL_INSTALL_DOCDIR}/licenses)
# The runtime's licence texts as Debian's packages of the compiler carry them.
set(_gcc_copyright /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright)
set(_mingw_copyright /usr/share/doc/mingw-w64-common/copyright)
set(_gpl3 /usr/share/common-licenses/GPL-3)
foreach(file ${_gcc_copyright} ${_mingw_copyright} ${_gpl3})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the MinGW-w64 runtime's licence texts come from it")
  endif()
endforeach()
install(FILES ${_gcc_copyright} DESTINATION ${VARNEL_INSTALL_DOCDIR}/licenses/MinGW-w64 RENAME gcc-runtime.txt)
install(FILES ${_mingw_copyright} DESTINATION ${VARNEL_INSTALL_DOCDIR}/licenses/MinGW-w64 RENAME mingw-w64.txt)
install(FILES ${_gpl3} DESTINATION ${VARNEL_INSTALL_DOCDIR}/licenses/MinGW-w64 RENAME GPL-3.0.txt)

# With the programs, `cmake --install --strip` strips the DLLs too: those of
# Debian's compiler runtime carry their debugging symbols (libstdc++ would
# weigh 23 MB).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VARNEL_INSTALL_BINDIR}/*.dll\")
    foreach(dll IN LISTS dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"Cannot strip \${dll}\")
      endif()
    endforeach()
  endif()")
