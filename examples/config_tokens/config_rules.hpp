// The config tokenizer's rules for the compile-time route: the same patterns as
// config_tokens.rules, compiled into a table set by tablescan::rule_tables when this is compiled.
// The rule numbers are written out here; the build step derives them from the rule names.
#ifndef CONFIG_RULES_HPP
#define CONFIG_RULES_HPP

#include <array>
#include <string_view>

#include "tablescan/rules.hpp"

struct config_rules {
    static constexpr std::array<std::string_view, 7> patterns = {
        "[A-Za-z_][A-Za-z0-9_]*",   // name
        "=",                        // equals
        R"(\"([^\"\\\n]|\\.)*\")",  // string
        "[0-9]+",                   // integer
        "#[^\\n]*",                 // comment
        "[ \\t]+",                  // blanks
        "\\n",                      // newline
    };
    static constexpr int name = 1;
    static constexpr int equals = 2;
    static constexpr int string = 3;
    static constexpr int integer = 4;
    static constexpr int comment = 5;
    static constexpr int blanks = 6;
    static constexpr int newline = 7;
};

using config_tables = tablescan::rule_tables<config_rules>;

#endif
