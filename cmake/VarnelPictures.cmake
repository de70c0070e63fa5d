# The program's SVG pictures (tool bar and button icons, the program icon).
#
# Where the Qt in use has its Svg module, the pictures go into the program as
# SVG and are drawn at whatever size they are shown. Windows builds have no Svg
# module (its source is not among the Qt sources they are built from), so there
# the machine that builds draws each picture with its own Qt Svg, by the small
# program resources/svg-render, built for that machine as a project of its own:
# at the picture's size and at twice that size (for screens that scale). The
# drawn pictures keep the names the forms know (".svg"); the toolkit reads a
# picture by its content.

# The drawing program, built once per build tree for the build machine.
function(_varnel_svg_renderer out)
  if(NOT TARGET varnel_svg_render)
    include(ExternalProject)
    set(dir ${CMAKE_BINARY_DIR}/host/svg-render)
    # A project of its own with the build machine's compiler and Qt: nothing
    # of the cross build (tool chain, search roots) is handed down.
    ExternalProject_Add(varnel_svg_render
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/svg-render
      BINARY_DIR ${dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
      BUILD_BYPRODUCTS ${dir}/svg-render
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      EXCLUDE_FROM_ALL ON)
    set_property(GLOBAL PROPERTY VARNEL_SVG_RENDER ${dir}/svg-render)
  endif()
  get_property(renderer GLOBAL PROPERTY VARNEL_SVG_RENDER)
  set(${out} ${renderer} PARENT_SCOPE)
endfunction()

# varnel_add_pictures(TARGET NAME qrc)
# Adds the resource file `qrc` (SVG pictures under one prefix) to TARGET as the
# resource NAME (for Q_INIT_RESOURCE(NAME)).
function(varnel_add_pictures target name qrc)
  if(TARGET Qt6::Svg)
    target_sources(${target} PRIVATE ${qrc})
    return()
  endif()
  _varnel_svg_renderer(renderer)
  file(READ ${qrc} text)
  string(REGEX MATCH "prefix=\"([^\"]*)\"" _ "${text}")
  set(prefix ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "<file>[^<]+</file>" entries "${text}")
  get_filename_component(qrc_dir ${qrc} DIRECTORY)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures/${name})
  set(drawn)
  foreach(entry ${entries})
    string(REGEX REPLACE "</?file>" "" file "${entry}")
    get_filename_component(stem ${file} NAME_WE)
    foreach(scale 1 2)
      if(scale EQUAL 1)
        set(alias ${stem}.svg)
        set(png ${out_dir}/${stem}.png)
      else()
        set(alias ${stem}@${scale}x.svg)
        set(png ${out_dir}/${stem}@${scale}x.png)
      endif()
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${renderer} png ${qrc_dir}/${file} ${png} ${scale}
        DEPENDS ${qrc_dir}/${file} ${renderer} varnel_svg_render
        COMMENT "Drawing ${file} at ${scale}x"
        VERBATIM)
      set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${alias})
      list(APPEND drawn ${png})
    endforeach()
  endforeach()
  qt_add_resources(${target} ${name} PREFIX ${prefix} BASE ${out_dir} FILES ${drawn})
endfunction()

# varnel_add_program_icon(TARGET svg)
# On Windows: the icon of the program file (what Explorer and the task bar
# show), drawn from the SVG at the sizes Windows asks for, put into the
# program's resources.
function(varnel_add_program_icon target svg)
  if(NOT WIN32)
    return()
  endif()
  _varnel_svg_renderer(renderer)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  add_custom_command(OUTPUT ${ico}
    COMMAND ${renderer} ico ${svg} ${ico} 16 20 24 32 40 48 64 256
    DEPENDS ${svg} ${renderer} varnel_svg_render
    COMMENT "Drawing the icon of ${target}"
    VERBATIM)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.rc)
  file(WRITE ${rc}.in "// The program's icon: the first icon resource is the one Windows shows.\n1 ICON \"${ico}\"\n")
  configure_file(${rc}.in ${rc} COPYONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  target_sources(${target} PRIVATE ${rc})
endfunction()
