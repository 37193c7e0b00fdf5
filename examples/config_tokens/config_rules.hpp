// The config tokenizer's rules for the compile-time route: the same rules as
// config_tokens.rules, by name, compiled into a table set by tablescan::rule_tables when this is
// compiled. config_tables names each rule's number as the build step's header does, each found
// by its rule's name, so that the numbers cannot drift from the list.
#ifndef CONFIG_RULES_HPP
#define CONFIG_RULES_HPP

#include <array>

#include "tablescan/rules.hpp"

struct config_rules {
    static constexpr std::array<tablescan::named_rule, 7> rules = {{
        {"name", "[A-Za-z_][A-Za-z0-9_]*"},
        {"equals", "="},
        {"string", R"(\"([^\"\\\n]|\\.)*\")"},
        {"integer", "[0-9]+"},
        {"comment", "#[^\\n]*"},
        {"blanks", "[ \\t]+"},
        {"newline", "\\n"},
    }};
};

struct config_tables : tablescan::rule_tables<config_rules> {
    using base = tablescan::rule_tables<config_rules>;
    static constexpr int name = base::rule("name");
    static constexpr int equals = base::rule("equals");
    static constexpr int string = base::rule("string");
    static constexpr int integer = base::rule("integer");
    static constexpr int comment = base::rule("comment");
    static constexpr int blanks = base::rule("blanks");
    static constexpr int newline = base::rule("newline");
};

#endif
