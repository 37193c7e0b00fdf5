// wordtally's scanner: words are removed and counted, every other byte is copied.
#include <optional>

#include "counters.h"
#include "tablescan/token_loop.hpp"
#include "wordtally_tables.hpp"

extern "C" {
int64_t num_words = 0;
int64_t num_chars = 0;
}

namespace {

struct wordtally_scanner {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;

    // The rules whose action is exactly an echo.
    static constexpr bool echoes(int rule) { return rule == 2; }

    [[gnu::always_inline]] static std::optional<int> action(int rule)
    {
        switch (rule) {
        case 1:  // a word
            ++num_words;
            num_chars += yyleng;
            break;
        case 2:  // any other byte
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
    return tablescan::lex<wordtally_scanner>();
}
