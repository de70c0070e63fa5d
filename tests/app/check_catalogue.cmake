# Fails unless a catalogue holds a finished translation of every text the
# sources mark, and nothing else: lupdate is run over the sources into a
# scratch copy (the catalogue itself stays as it is), then lrelease counts.
# Any new message (marked in the sources, missing from the catalogue), any
# unfinished one and any the sources no longer hold fails the test.
#   cmake -DLUPDATE=... -DLRELEASE=... -DTS=varnel_de.ts -DSOURCES=list.lst
#         -DOPTIONS="..." -DSCRATCH=dir -P check_catalogue.cmake
get_filename_component(name "${TS}" NAME)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(COPY "${TS}" DESTINATION "${SCRATCH}")
set(copy "${SCRATCH}/${name}")

execute_process(COMMAND "${LUPDATE}" "@${SOURCES}" ${OPTIONS} -ts "${copy}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc})")
endif()
# "Found 250 source text(s) (0 new and 250 already existing)"
if(NOT "${out}${err}" MATCHES "Found ([0-9]+) source text\\(s\\) \\(([0-9]+) new and ([0-9]+) already existing\\)")
  message(FATAL_ERROR "lupdate's counts not found in its output")
endif()
set(found ${CMAKE_MATCH_1})
set(new ${CMAKE_MATCH_2})
if(NOT new EQUAL 0)
  message(SEND_ERROR "${new} marked text(s) missing from ${name}: build the target update_translations and translate them")
endif()

file(READ "${copy}" catalogue)
foreach(kind unfinished vanished obsolete)
  string(REGEX MATCHALL "type=\"${kind}\"" hits "${catalogue}")
  list(LENGTH hits count)
  if(count GREATER 0)
    message(SEND_ERROR "${count} ${kind} message(s) in ${name}")
  endif()
endforeach()

execute_process(COMMAND "${LRELEASE}" -verbose "${copy}" -qm "${SCRATCH}/check.qm"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lrelease failed (${rc})")
endif()
# "Generated 250 translation(s) (250 finished and 0 unfinished)"
if(NOT "${out}${err}" MATCHES "Generated ([0-9]+) translation\\(s\\) \\(([0-9]+) finished and ([0-9]+) unfinished\\)")
  message(FATAL_ERROR "lrelease's counts not found in its output")
endif()
if(NOT CMAKE_MATCH_3 EQUAL 0 OR NOT CMAKE_MATCH_1 EQUAL found)
  message(SEND_ERROR "${CMAKE_MATCH_1} of ${found} texts translated, ${CMAKE_MATCH_3} unfinished")
endif()
if("${out}${err}" MATCHES "Ignored ([0-9]+) untranslated source text")
  message(SEND_ERROR "${CMAKE_MATCH_1} untranslated text(s) in ${name}")
endif()
