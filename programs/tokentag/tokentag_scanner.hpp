// tokentag's scanner: a line "NUMBER" for each number, "WORD" for each word, other bytes copied.
#ifndef TOKENTAG_SCANNER_HPP
#define TOKENTAG_SCANNER_HPP

#include <cstdio>

#include "tablescan/scanner_definition.hpp"
#include "tokentag_tables.hpp"

namespace tokentag {

struct scanner {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = tablescan::rule_actions(
        [] { tablescan::put_text("NUMBER\n", stdout); },  // 1: digits
        [] { tablescan::put_text("WORD\n", stdout); },    // 2: a letter, then letters and digits
        tablescan::echo_token);                           // 3: any other byte
};

}  // namespace tokentag

#endif
