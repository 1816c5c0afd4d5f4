# Runs PROGRAM (through EMULATOR, if any) with ARGS (separated by |) and checks that it refused them: exit status
# 2, EXPECTED in its standard error, and nothing on its standard output.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "exit status ${status}, expected 2 (stderr: ${err})")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "standard output not empty: ${out}")
endif()
string(FIND "${err}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "standard error does not name ${EXPECTED}: ${err}")
endif()
