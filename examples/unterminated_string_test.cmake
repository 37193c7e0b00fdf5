# An unterminated string with a long line behind it: the walk looks for the closing quote far
# past the longest token, then falls back to the quote alone, and the scan goes on after it.
# config_scan -s scans the text in memory, where the whole line is there: every token follows.
# c_tokenize takes the rest of the line as one unterminated string literal, however long, as a C
# compiler's lexer does, and goes on after it.
#   cmake -DCONFIG_SCAN=<config_scan_built> -DC_TOKENIZE=<c_tokenize> -DWORK=<folder>
#         -P unterminated_string_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/run_and_compare.cmake)

string(REPEAT "= " 9000 rest)
string(REPEAT "1 equals =\n" 9000 equals)
set(expected "1 name key\n1 equals =\n1 unexpected \"\n${equals}")
run_and_compare(config_scan expected ${CONFIG_SCAN} -s "key = \"${rest}")

string(REPEAT "+ " 8500 rest)
set(input "${WORK}/unterminated_string.c")
file(WRITE ${input} "x = \"${rest}\n")
set(expected "identifier 1\nunterminated_string 1\nassign 1\nblanks 2\nnewline 1\nbytes 17006\n")
run_and_compare(c_tokenize expected ${C_TOKENIZE} --count ${input})
