// An example scanner made from a rule list at compile time (EXAMPLE_RULES names it): prints
// each token as "LINE NAME TEXT", the text with newline, tab and bytes outside printable ASCII
// escaped, LINE the value of yylineno after the token's newlines are counted.
#include <cstdio>
#include <optional>

#include "example_rules.hpp"
#include "tablescan/rules.hpp"
#include "tablescan/token_loop.hpp"

namespace {

using rules = rules_test::EXAMPLE_RULES;

struct example_scanner {
    using tables = tablescan::rule_tables<rules>;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule < 1 || rule > tables::num_rules) {
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        const auto name = rules::names[static_cast<std::size_t>(rule) - 1];
        std::printf("%d %.*s ", yylineno, static_cast<int>(name.size()), name.data());
        for (int i = 0; i < yyleng; ++i) {
            const auto c = static_cast<unsigned char>(yytext[i]);
            if (c == '\n') {
                std::fputs("\\n", stdout);
            } else if (c == '\t') {
                std::fputs("\\t", stdout);
            } else if (c < 0x20 || c > 0x7e || c == '\\') {
                std::printf("\\x%02x", c);
            } else {
                std::putchar(c);
            }
        }
        std::putchar('\n');
        return std::nullopt;
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<example_scanner>();
}
