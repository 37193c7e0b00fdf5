// The config tokenizer's scanner over either route's table set. Rules names the rule numbers
// (name, equals, ..., newline); Tables is the table set. Each token but blanks and newlines is
// printed on standard output as "LINE KIND TEXT"; a byte no rule takes is printed as "unexpected".
#ifndef CONFIG_SCANNER_HPP
#define CONFIG_SCANNER_HPP

#include <cstdio>
#include <optional>

#include "tablescan/token_loop.hpp"

template <class Rules, class Tables>
struct config_scanner {
    using tables = Tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static const char *kind(int rule)
    {
        switch (rule) {
        case Rules::name:
            return "name";
        case Rules::equals:
            return "equals";
        case Rules::string:
            return "string";
        case Rules::integer:
            return "integer";
        case Rules::comment:
            return "comment";
        default:
            return "unexpected";
        }
    }

    static std::optional<int> action(int rule)
    {
        if (rule < 1 || rule > Tables::num_rules) {
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        if (rule != Rules::blanks && rule != Rules::newline) {
            std::printf("%d %s %s\n", static_cast<int>(yylineno), kind(rule), yytext);
        }
        return std::nullopt;
    }
};

#endif
