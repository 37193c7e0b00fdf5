// moreecho's scanner: copies its input; every "mega-" is written and also starts the next token.
#include <optional>

#include "moreecho_tables.hpp"
#include "tablescan/token_loop.hpp"

namespace {

struct moreecho_scanner {
    using tables = moreecho::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;

    // The rules whose action is exactly an echo.
    static constexpr bool echoes(int rule) { return rule == 2 || rule == 3; }

    [[gnu::always_inline]] static std::optional<int> action(int rule)
    {
        switch (rule) {
        case 1:  // mega-: written, then kept in front of the next token
            tablescan::echo();
            yy_keep_text();
            break;
        case 2:  // kludge
        case 3:  // any other byte
            tablescan::echo();
            break;
        default:
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        return std::nullopt;
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<moreecho_scanner>();
}
