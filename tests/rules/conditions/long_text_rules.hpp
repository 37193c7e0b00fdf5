// The rules of long_text.rules for the compile-time route.
#ifndef TESTS_RULES_LONG_TEXT_RULES_HPP
#define TESTS_RULES_LONG_TEXT_RULES_HPP

#include <array>

#include "tablescan/rules.hpp"

// Holds the rules and their one start condition as constants and turns their names into the
// numbers a scanner switches on. The list goes to rule_tables as a template argument;
// long_text_tables inherits the result and looks every number up by name, so moving a rule
// renumbers its constant too.
struct long_text_rules {
    static constexpr std::array<tablescan::rules::condition, 1> conditions = {
        {{"long_text", true}}};
    // long_body takes "]" and newline singly so that the longer "]]" wins: "a]]" gives long_body
    // "a", then close_long. call looks ahead to "(" without consuming it, which leaves it for
    // paren.
    static constexpr std::array<tablescan::named_rule, 12> rules = {{
        {"directive", "^#[a-z]+"},
        {"open_long", "\"[[\""},
        {"close_long", "\"]]\"", "long_text"},
        {"long_body", "[^\\]\\n]+|\\]|\\n", "long_text"},
        {"call", "[a-z]+/\\("},
        {"last_word", "[a-z]+$"},
        {"word", "[a-z]+"},
        {"paren", "[()]"},
        {"hash", "#"},
        {"blank", "[ \\t]+"},
        {"newline", "\\n"},
        {"continued", "\\\\\\n"},
    }};
};

// The names the build step's header gives, for the compile-time route's table set.
struct long_text_tables : tablescan::rule_tables<long_text_rules> {
    using base = tablescan::rule_tables<long_text_rules>;
    static constexpr int directive = base::rule("directive");
    static constexpr int open_long = base::rule("open_long");
    static constexpr int close_long = base::rule("close_long");
    static constexpr int long_body = base::rule("long_body");
    static constexpr int call = base::rule("call");
    static constexpr int last_word = base::rule("last_word");
    static constexpr int word = base::rule("word");
    static constexpr int paren = base::rule("paren");
    static constexpr int hash = base::rule("hash");
    static constexpr int blank = base::rule("blank");
    static constexpr int newline = base::rule("newline");
    static constexpr int continued = base::rule("continued");
    // End of input has one action per condition, counted from num_rules + 2 for condition 0.
    static constexpr int unfinished_long_text = base::num_rules + 2 + base::condition("long_text");
    struct conditions {
        static constexpr int initial = 0;
        static constexpr int long_text = base::condition("long_text");
    };
};

#endif
