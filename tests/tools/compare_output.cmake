# Runs GENERATOR (with ARGS, when given) and fails when its output differs from the file EXPECTED.
execute_process(COMMAND ${GENERATOR} ${ARGS} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(READ ${EXPECTED} checked_in)
if(NOT printed STREQUAL checked_in)
  message(FATAL_ERROR "${EXPECTED} is stale: regenerate it with\n  ${GENERATOR} ${ARGS} > ${EXPECTED}")
endif()
