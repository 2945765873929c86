# Runs lupdate over the sources into a copy of the English translation and fails on any entry left
# unfinished: a new operator text without its English. Fix with
#   cmake --build build --target update_translations
# and write the English of each new entry in translations/krvset_en.ts.
# Variables: LUPDATE, SOURCE_DIR (the tree's src/), TS (the translation), WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
file(COPY ${TS} DESTINATION ${WORK})
execute_process(COMMAND ${LUPDATE} -locations none -no-obsolete -silent -extensions cpp,h ${SOURCE_DIR}
                        -ts ${WORK}/${name}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${rc}):\n${out}${err}")
endif()
file(READ ${WORK}/${name} ts)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\">" unfinished "${ts}")
list(LENGTH unfinished count)
if(count GREATER 0)
    string(REGEX REPLACE "[ \t\r\n]*<translation type=\"unfinished\">" "" unfinished "${unfinished}")
    string(REPLACE ";" "\n  " unfinished "${unfinished}")
    message(FATAL_ERROR "${count} text(s) without English in ${TS}:\n  ${unfinished}\n"
                        "Run the update_translations target and translate them.")
endif()
string(REGEX MATCHALL "<message>" messages "${ts}")
list(LENGTH messages total)
if(total EQUAL 0)
    message(FATAL_ERROR "lupdate found no operator text in ${SOURCE_DIR}")
endif()
message(STATUS "${total} texts, all translated")
