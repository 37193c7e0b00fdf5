// The demo's scanner definition: its table set, its runtime variant, and each rule forwarded to
// the C function that acts on it. yylex and the character-input service are made here, since
// both are instantiated with this scanner.
#include <optional>

#include "demo_scanner.h"
#include "demo_tables.hpp"
#include "tablescan/token_loop.hpp"

namespace {

struct demo_scanner {
    using tables = demo::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        int result = 0;
        switch (rule) {
        case 1:
            result = demo_number();
            break;
        case 2:
            result = demo_word();
            break;
        case 3:
            result = demo_other();
            break;
        default:
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        if (result != 0) {
            return result;
        }
        return std::nullopt;
    }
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
