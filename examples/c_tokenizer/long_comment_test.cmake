# c_tokenize --count on a block comment far longer than the longest token, then a keyword: the
# comment is one token, read to its end, and the scan goes on after it.
#   cmake -DPROGRAM=<c_tokenize> -DWORK=<folder> -P long_comment_test.cmake
string(REPEAT "comment " 2500 body)
set(input "${WORK}/long_comment.c")
file(WRITE ${input} "/*${body}*/int")
execute_process(COMMAND ${PROGRAM} --count ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
set(expected "kw_int 1\nblock_comment 1\nbytes 20007\n")
if(NOT status STREQUAL "0" OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "status ${status}, standard error:\n${err}\noutput:\n${out}\ninstead of:\n${expected}")
endif()
