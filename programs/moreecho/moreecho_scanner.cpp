// moreecho's yylex.
#include "moreecho_scanner.hpp"
#include "tablescan/token_loop.hpp"

// Instantiates the token loop with moreecho's tables and rule actions, under C linkage.
extern "C" int yylex(void)
{
    return tablescan::lex<moreecho::scanner>();
}
