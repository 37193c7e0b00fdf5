// yylex over the tables that the build step writes from config_tokens.rules into
// config_tokens.hpp, whose type config_tokens names each rule.
#include "config_scanner.hpp"
#include "config_tokens.hpp"

extern "C" int yylex(void)
{
    return tablescan::lex<config_scanner<config_tokens, config_tokens>>();
}
