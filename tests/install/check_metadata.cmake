# Validates the desktop entry and the AppStream metadata with the desktop's own
# validators, and checks that the names and versions in them and in the Debian
# package agree with the build. Says "SKIP:" (the test's skip mark) where a
# validator is missing.
set(problems "")

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message("SKIP: desktop-file-validate or appstreamcli is not installed "
          "(Debian: desktop-file-utils, appstream; scripts/setup.sh test installs them)")
  return()
endif()

# desktop-file-validate fails on errors; its warnings count as failures too.
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${DESKTOP_FILE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "(error|warning):")
  string(APPEND problems "desktop-file-validate ${DESKTOP_FILE} (${rc}):\n${out}${err}\n")
endif()

# No network: the screenshot and web addresses are not fetched.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${METAINFO_FILE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND problems "appstreamcli validate ${METAINFO_FILE} (${rc}):\n${out}${err}\n")
endif()

# The names and versions that tie the pieces together.
get_filename_component(desktop_name ${DESKTOP_FILE} NAME)
file(READ ${DESKTOP_FILE} desktop)
file(READ ${METAINFO_FILE} metainfo)
if(NOT desktop MATCHES "\nIcon=${APP_ID}\n")
  string(APPEND problems "${desktop_name}: Icon= is not ${APP_ID}\n")
endif()
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${desktop_name}</launchable>")
  string(APPEND problems "metainfo: the launchable is not ${desktop_name}\n")
endif()
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  string(APPEND problems "metainfo: the latest release is not ${VERSION}\n")
endif()
file(STRINGS ${SOURCE_DIR}/debian/changelog first LIMIT_COUNT 1)
if(NOT first MATCHES "^varnel \\(${VERSION}\\) ")
  string(APPEND problems "debian/changelog: the latest entry is not version ${VERSION}: ${first}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
