# Runs PROGRAM and compares what it writes with the file EXPECTED, byte for byte: standard output
# must equal it, standard error must be empty and the exit status 0. ARG1 and ARG2, when given,
# are the program's arguments.
#   cmake -DPROGRAM=<executable> -DEXPECTED=<file> [-DARG1=<arg> [-DARG2=<arg>]] -P check_output.cmake
set(args)
foreach(arg ARG1 ARG2)
  if(DEFINED ${arg})
    list(APPEND args "${${arg}}")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} wrote on standard error:\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} wrote:\n${out}\ninstead of:\n${expected}")
endif()
