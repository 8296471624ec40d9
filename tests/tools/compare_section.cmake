# Runs GENERATOR with ARGS and fails when its output differs from the part of the file
# EXPECTED after the line BEGIN and before the line END; with UPDATE set, writes the
# output there instead.
execute_process(COMMAND ${GENERATOR} ${ARGS} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(READ ${EXPECTED} text)
string(FIND "${text}" "${BEGIN}\n" begin)
string(FIND "${text}" "${END}\n" end)
if(begin LESS 0 OR end LESS begin)
  message(FATAL_ERROR "${EXPECTED} has no lines\n  ${BEGIN}\n  ${END}")
endif()
string(LENGTH "${BEGIN}\n" beginLength)
math(EXPR from "${begin} + ${beginLength}")
math(EXPR length "${end} - ${from}")
string(SUBSTRING "${text}" ${from} ${length} checked_in)
if(UPDATE)
  string(SUBSTRING "${text}" 0 ${from} before)
  string(SUBSTRING "${text}" ${end} -1 after)
  file(WRITE ${EXPECTED} "${before}${printed}${after}")
elseif(NOT printed STREQUAL checked_in)
  message(FATAL_ERROR "${EXPECTED} is stale between its lines\n  ${BEGIN}\n  ${END}\nregenerate it with\n"
                      "  cmake -DGENERATOR=${GENERATOR} -DARGS=${ARGS} -DEXPECTED=${EXPECTED} \"-DBEGIN=${BEGIN}\" "
                      "\"-DEND=${END}\" -DUPDATE=ON -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
