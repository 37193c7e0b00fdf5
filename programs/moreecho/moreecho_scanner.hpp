// moreecho's scanner: copies its input; every "mega-" is written and also starts the next token.
#ifndef MOREECHO_SCANNER_HPP
#define MOREECHO_SCANNER_HPP

#include "moreecho_tables.hpp"
#include "tablescan/scanner_definition.hpp"

namespace moreecho {

struct scanner {
    using tables = moreecho::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
    static constexpr auto rules = tablescan::rule_actions(
        [] {  // 1: mega-, written, then kept in front of the next token
            tablescan::echo();
            yy_keep_text();
        },
        tablescan::echo_token,   // 2: kludge
        tablescan::echo_token);  // 3: any other byte
};

}  // namespace moreecho

#endif
