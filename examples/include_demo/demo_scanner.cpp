// The demo's scanner definition: its table set, its runtime variant, and each rule forwarded to
// the C function that acts on it. yylex and the character-input service are made here, since
// both are instantiated with this scanner.
#include <optional>

#include "demo_scanner.h"
#include "demo_tables.hpp"
#include "tablescan/token_loop.hpp"

namespace {

// A C action's result: 0 to go on with the next token, else the value for yylex to return.
std::optional<int> result_of(int result)
{
    return result != 0 ? std::optional<int>(result) : std::nullopt;
}

struct demo_scanner {
    using tables = demo::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules =
        tablescan::rule_actions([] { return result_of(demo_number()); },  // 1: a number
                                [] { return result_of(demo_word()); },    // 2: a word
                                [] { return result_of(demo_other()); });  // 3: any other byte
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<demo_scanner>();
}

extern "C" int demo_input(void)
{
    return tablescan::input<demo_scanner>();
}
