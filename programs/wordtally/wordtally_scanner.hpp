// wordtally's scanner: words are removed and counted, every other byte is copied.
#ifndef WORDTALLY_SCANNER_HPP
#define WORDTALLY_SCANNER_HPP

#include "counters.h"
#include "tablescan/scanner_definition.hpp"
#include "wordtally_tables.hpp"

namespace wordtally {

struct scanner {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
    static constexpr auto rules =
        tablescan::rule_actions(tablescan::reads_only_length([] {  // 1: a word
                                    ++num_words;
                                    num_chars += yyleng;
                                }),
                                tablescan::echo_token);  // 2: any other byte
};

}  // namespace wordtally

#endif
