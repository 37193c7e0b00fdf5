// tokentag's yylex.
#include "tokentag_scanner.hpp"
#include "tablescan/token_loop.hpp"

extern "C" int yylex(void)
{
    // The scanner type supplies the tables, rule actions and interrupted-read policy.
    return tablescan::lex<tokentag::scanner>();
}
