# The import check on a small tree made for it: it must name every include
# that points upward or into the toolkit, and nothing else.
#
#   cmake -DCHECK=<check_imports.cmake> -DWORK_DIR=<scratch folder> -P check_imports_finds.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
# file: the includes it has, one a line.
set(tree
  "core/error.h|<stdexcept>"
  "files/file_io.cpp|\"core/error.h\"|\"files/file_io.h\"|\"graphics/pixels/color.h\"|<QFile>"
  "graphics/pixels/rows_io.cpp|\"core/error.h\"|\"graphics/rows.h\"|\"graphics/pixels/color.h\"|<vector>|\"platform/services.h\"|<QImage>|\"graphics/bitmap.h\""
  "graphics/rows.h|<cstdint>|<QtGlobal>"
  "graphics/bitmap.cpp|\"graphics/pixels/color.h\"|<QImage>|  #  include \"composer/tile_opt.h\""
  "platform/dialog.cpp|\"platform/services.h\"|\"ui_form.h\"|\"graphics/bmp_io.h\""
  "platform/registry/store.cpp|\"core/error.h\"|<QString>|\"platform/application.h\""
  "app/window.cpp|\"about/about_dlg.h\"|\"composer/tile_opt.h\"|\"varnel_maker.h\"|\"tests/support/files.h\"")
foreach(entry IN LISTS tree)
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_FRONT parts file)
  set(text "")
  foreach(include IN LISTS parts)
    if(include MATCHES "^ ")
      string(APPEND text "${include}\n")
    else()
      string(APPEND text "#include ${include}\n")
    endif()
  endforeach()
  file(WRITE "${WORK_DIR}/${file}" "${text}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${out}")
endif()

set(findings
  "files/file_io.cpp includes \"graphics/pixels/color.h\""
  "files/file_io.cpp includes <QFile>"
  "graphics/pixels/rows_io.cpp includes \"platform/services.h\""
  "graphics/pixels/rows_io.cpp includes <QImage>"
  "graphics/pixels/rows_io.cpp includes \"graphics/bitmap.h\""
  "graphics/rows.h includes <QtGlobal>"
  "graphics/bitmap.cpp includes \"composer/tile_opt.h\""
  "platform/dialog.cpp includes \"graphics/bmp_io.h\""
  "platform/registry/store.cpp includes <QString>"
  "platform/registry/store.cpp includes \"platform/application.h\""
  "app/window.cpp includes \"tests/support/files.h\"")
list(LENGTH findings expected_count)
set(expected ${findings} "${expected_count} include(s) point upward")
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${line}\n")
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]* includes [^\n]*" reported "${out}")
list(LENGTH reported count)
if(missing OR NOT count EQUAL expected_count)
  message(FATAL_ERROR "expected ${expected_count} findings; missing:\n${missing}the check said:\n${out}")
endif()
message("The check names every upward include of the made tree.")
