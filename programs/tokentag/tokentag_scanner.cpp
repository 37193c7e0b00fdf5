// tokentag's scanner: a line "NUMBER" for each number, "WORD" for each word, other bytes copied.
#include <cstdio>
#include <optional>

#include "tablescan/token_loop.hpp"
#include "tokentag_tables.hpp"

namespace {

struct tokentag_scanner {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    // The rules whose action is exactly an echo.
    static constexpr bool echoes(int rule) { return rule == 3; }

    [[gnu::always_inline]] static std::optional<int> action(int rule)
    {
        switch (rule) {
        case 1:  // digits
            tablescan::put_text("NUMBER\n", stdout);
            break;
        case 2:  // a letter, then letters and digits
            tablescan::put_text("WORD\n", stdout);
            break;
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
    return tablescan::lex<tokentag_scanner>();
}
