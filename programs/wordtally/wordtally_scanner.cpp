// wordtally's yylex and counters.
#include "wordtally_scanner.hpp"
#include "tablescan/token_loop.hpp"

extern "C" {
// Rule 1's action updates both counters; main prints them after yylex returns.
int64_t num_words = 0;
int64_t num_chars = 0;
}

extern "C" int yylex(void)
{
    return tablescan::lex<wordtally::scanner>();
}
