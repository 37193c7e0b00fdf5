# run_and_compare(<what> <expected-variable> <command> [<argument>...]) runs the command and ends
# the script with an error, naming <what>, unless the command ends with status 0, writes nothing
# on standard error and writes on standard output exactly the text held in the variable. Output
# of more than 4000 bytes is reported by its length.
function(run_and_compare what expected_variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${what} ended with status ${status}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${what} wrote on standard error:\n${err}")
  endif()
  set(expected "${${expected_variable}}")
  if(NOT out STREQUAL expected)
    string(LENGTH "${out}" length)
    string(LENGTH "${expected}" expected_length)
    if(length GREATER 4000 OR expected_length GREATER 4000)
      message(FATAL_ERROR "${what} wrote ${length} bytes, not the ${expected_length} expected")
    endif()
    message(FATAL_ERROR "${what} wrote:\n${out}\ninstead of:\n${expected}")
  endif()
endfunction()
