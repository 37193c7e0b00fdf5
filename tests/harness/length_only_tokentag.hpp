// tokentag's tables with both word rules declared to read only their length, counted in
// wordtally's counters, with the echoing rule. A number and a word can follow each other (12ab),
// so a word whose set-up is left undone can be followed by another, by a walk over a 0 byte or
// by a word too long for yytext, which must find the set-up of the one before done. The scanners
// that compare it add how they report.
#ifndef TABLESCAN_TESTS_LENGTH_ONLY_TOKENTAG_HPP
#define TABLESCAN_TESTS_LENGTH_ONLY_TOKENTAG_HPP

#include "tablescan/scanner.h"
#include "tablescan/scanner_definition.hpp"
#include "tokentag/tokentag_scanner.hpp"
#include "wordtally/counters.h"

struct length_only_tokentag_rules {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tokentag::scanner::variant;
    static constexpr auto rules = tablescan::rule_actions(
        tablescan::reads_only_length([] {  // 1: digits
            ++num_words;
            num_chars += yyleng;
        }),
        tablescan::reads_only_length([] {  // 2: a letter, then letters and digits
            num_words += 1000;
            num_chars += yyleng;
        }),
        tablescan::echo_token);
};

#endif
