// A scanner that declares its echoing rule with an echoes(rule) function beside one action, which
// the token loop does not read: building its loop must warn. With RULES_DECLARED_ONE_BY_ONE the
// same scanner declares its rules with rule_actions and must build without a warning.
#include <cstdio>
#include <optional>

#include "tablescan/token_loop.hpp"
#include "tokentag/tokentag_tables.hpp"

namespace {

struct scanner {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
#if defined(RULES_DECLARED_ONE_BY_ONE)
    static constexpr auto rules = tablescan::rule_actions(
        [] { std::puts("NUMBER"); }, [] { std::puts("WORD"); }, tablescan::echo_token);
#else
    static constexpr bool echoes(int rule)
    {
        return rule == 3;
    }

    static std::optional<int> action(int rule)
    {
        if (rule == 3) {
            tablescan::echo();
        } else {
            std::puts(rule == 1 ? "NUMBER" : "WORD");
        }
        return std::nullopt;
    }
#endif
};

}  // namespace

int scan()
{
    return tablescan::lex<scanner>();
}
