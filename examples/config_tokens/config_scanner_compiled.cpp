// yylex over the tables that tablescan::rule_tables compiles from config_rules.hpp.
#include "config_rules.hpp"
#include "config_scanner.hpp"

extern "C" int yylex(void)
{
    return tablescan::lex<config_scanner<config_tables, config_tables>>();
}
