# Runs PROGRAM and compares what it writes with the file EXPECTED, byte for byte: standard output
# must equal it, standard error must be empty and the exit status 0. ARG1 and ARG2, when given,
# are the program's arguments.
#   cmake -DPROGRAM=<executable> -DEXPECTED=<file> [-DARG1=<arg> [-DARG2=<arg>]] -P check_output.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_and_compare.cmake)
set(args)
foreach(arg ARG1 ARG2)
  if(DEFINED ${arg})
    list(APPEND args "${${arg}}")
  endif()
endforeach()
file(READ ${EXPECTED} expected)
run_and_compare(${PROGRAM} expected ${PROGRAM} ${args})
