// tokentag's scanner over tables compiled from its rules, for comparing the speed of compiled
// tables with the hand-written ones in programs/tokentag: the same actions, the same output.
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "tablescan/rules.hpp"
#include "tablescan/token_loop.hpp"

namespace {

struct tokentag_rules {
    static constexpr std::array<std::string_view, 2> patterns = {"[0-9]+", "[A-Za-z][A-Za-z0-9]*"};
};

struct tokentag_scanner {
    using tables = tablescan::rule_tables<tokentag_rules>;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static constexpr bool echoes(int rule) { return rule == 3; }

    [[gnu::always_inline]] static std::optional<int> action(int rule)
    {
        switch (rule) {
        case 1:
            tablescan::put_text("NUMBER\n", stdout);
            break;
        case 2:
            tablescan::put_text("WORD\n", stdout);
            break;
        case 3:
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
