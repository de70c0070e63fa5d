# The program's libraries import only downward. For each folder, the folders
# (or single headers) its quoted includes may name, and whether it must stay
# free of the toolkit:
#
#   core              nothing of the program; no Qt
#   files             core, files; no Qt
#   graphics/pixels   core, files, graphics/pixels, graphics/rows.h; no Qt
#   graphics          core, files, graphics
#   platform/registry core, files, platform/registry; no Qt
#   platform          core, files, platform (no picture and no dialog of ours)
#   composer          core, files, graphics, platform, composer
#   composer/compose_core.h, composer/aspect_ratio.h, composer/background_modes.h
#                     core, graphics/pixels, composer/background_modes.h
#                     (what varnel-fx shares); no Qt
#   about             core, files, graphics, platform, about
#   browsers          core, files, graphics, browsers (no widget)
#   browsers/browser_kinds.h
#                     core (varnel-fx's help reads it); no Qt
#   app               core, files, graphics, platform, composer, about, browsers, app
#
# Quoted includes without a folder are generated headers (forms, version) and
# pass. Every include that breaks a rule is listed, then the check fails.
#
#   cmake -DSOURCE_DIR=<checkout> -P check_imports.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The top folders of the program; an include naming one of them is checked.
set(program_folders core files graphics platform composer about browsers app tools tests resources bench)

# rule(FOLDER "allowed;prefixes" QT_FREE EXCLUDED_SUBFOLDERS...)
set(rules "")
macro(rule folder allowed qt_free)
  list(APPEND rules "${folder}")
  set(allowed_${folder} "${allowed}")
  set(qt_free_${folder} ${qt_free})
  set(excluded_${folder} "${ARGN}")
endmacro()

rule(core "core/" ON)
rule(files "core/;files/" ON)
rule(graphics/pixels "core/;files/;graphics/pixels/;graphics/rows.h" ON)
rule(graphics/rows.h "core/;graphics/pixels/;graphics/rows.h" ON)
rule(graphics "core/;files/;graphics/" OFF graphics/pixels graphics/rows.h)
rule(platform/registry "core/;files/;platform/registry/" ON)
rule(platform "core/;files/;platform/" OFF platform/registry)
rule(composer "core/;files/;graphics/;platform/;composer/" OFF)
# The composer's rules that varnel-fx shares, without the toolkit.
rule(composer/compose_core.h "core/;graphics/pixels/;composer/background_modes.h" ON)
rule(composer/aspect_ratio.h "core/" ON)
rule(composer/background_modes.h "core/" ON)
rule(about "core/;files/;graphics/;platform/;about/" OFF)
rule(browsers "core/;files/;graphics/;browsers/" OFF)
rule(browsers/browser_kinds.h "core/" ON)
rule(app "core/;files/;graphics/;platform/;composer/;about/;browsers/;app/" OFF)

set(violations 0)
foreach(folder IN LISTS rules)
  set(path "${SOURCE_DIR}/${folder}")
  if(IS_DIRECTORY "${path}")
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${path}/*.h" "${path}/*.cpp")
  elseif(EXISTS "${path}")
    set(files "${folder}")
  else()
    continue()
  endif()
  foreach(file IN LISTS files)
    set(skip OFF)
    foreach(excluded IN LISTS excluded_${folder})
      if(file STREQUAL excluded OR file MATCHES "^${excluded}/")
        set(skip ON)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      set(bad OFF)
      if(quote STREQUAL "<")
        if(qt_free_${folder} AND header MATCHES "^Q")
          set(bad "<${header}>: ${folder} is free of the toolkit")
        endif()
      elseif(header MATCHES "^([^/]+)/")
        list(FIND program_folders "${CMAKE_MATCH_1}" index)
        if(NOT index EQUAL -1)
          string(REPLACE ";" ", " allowed "${allowed_${folder}}")
          set(bad "\"${header}\": ${folder} may include only ${allowed}")
          foreach(prefix IN LISTS allowed_${folder})
            string(LENGTH "${prefix}" length)
            string(SUBSTRING "${header}" 0 ${length} start)
            if(start STREQUAL prefix)
              set(bad OFF)
            endif()
          endforeach()
        endif()
      endif()
      if(bad)
        math(EXPR violations "${violations} + 1")
        message("${file} includes ${bad}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) point upward or into the toolkit")
endif()
message("All includes point downward.")
