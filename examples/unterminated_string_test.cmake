# An unterminated string with a long line behind it: the walk looks for the closing quote far
# past the longest token, then falls back to the quote alone, and the scan goes on after it.
# config_scan -s scans the text in memory, where the whole line is there: every token follows.
# c_tokenize takes the rest of the line as one unterminated string literal, however long, as a C
# compiler's lexer does, and goes on after it.
#   cmake -DCONFIG_SCAN=<config_scan_built> -DC_TOKENIZE=<c_tokenize> -DWORK=<folder>
#         -P unterminated_string_test.cmake
string(REPEAT "= " 9000 rest)
execute_process(COMMAND ${CONFIG_SCAN} -s "key = \"${rest}" OUTPUT_VARIABLE out
                ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPEAT "1 equals =\n" 9000 equals)
set(expected "1 name key\n1 equals =\n1 unexpected \"\n${equals}")
if(NOT status STREQUAL "0" OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  string(LENGTH "${out}" length)
  message(FATAL_ERROR "config_scan: status ${status}, standard error:\n${err}\n${length} bytes of output")
endif()

string(REPEAT "+ " 8500 rest)
set(input "${WORK}/unterminated_string.c")
file(WRITE ${input} "x = \"${rest}\n")
execute_process(COMMAND ${C_TOKENIZE} --count ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status)
set(expected "identifier 1\nunterminated_string 1\nassign 1\nblanks 2\nnewline 1\nbytes 17006\n")
if(NOT status STREQUAL "0" OR NOT err STREQUAL "" OR NOT out STREQUAL expected)
  message(FATAL_ERROR "c_tokenize: status ${status}, standard error:\n${err}\noutput:\n${out}")
endif()
