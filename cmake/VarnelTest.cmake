# varnel_add_test(NAME name SOURCES files... LIBS libs...)
# Builds one Qt Test executable and registers it with CTest; it runs headless.
function(varnel_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(TARGET Qt6::Test)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    VARNEL_SHARED_DIR="${VARNEL_SHARED_DIR}"
    VARNEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(environment "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(WIN32 AND TARGET Qt6::Gui)
    # The tests run on the offscreen platform plug-in, which the Qt of the
    # tool chain cache finds beside its DLLs. Off screen, Qt on Windows draws
    # text with FreeType from a font folder of its own: the build machine's
    # Liberation fonts, the faces the Linux build uses too.
    list(APPEND environment "QT_QPA_FONTDIR=${VARNEL_TEST_FONT_DIR}")
  endif()
  if(WIN32)
    # Qt on Windows sends a program's messages (and Qt Test's report) to the
    # debugger unless a console window is attached, which under Wine it never
    # is: the report goes to the standard streams CTest reads instead.
    list(APPEND environment "QT_FORCE_STDERR_LOGGING=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
endfunction()
