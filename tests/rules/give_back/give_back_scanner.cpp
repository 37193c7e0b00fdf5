// A scanner whose actions give back the ends of their tokens: a word with a digit gives the
// digit back, a run of newlines after an x gives the newlines back, each then scanned and
// counted once. Prints each token as "LINE NAME TEXT".
#include <array>
#include <cstdio>
#include <optional>

#include "tablescan/give_back.hpp"
#include "tablescan/rules.hpp"
#include "tablescan/token_loop.hpp"

namespace {

struct give_back_rules {
    static constexpr std::array<tablescan::named_rule, 5> rules = {{
        {"word_digit", "[a-z]+[0-9]"},
        {"word", "[a-z]+"},
        {"digit", "[0-9]"},
        {"x_lines", "x\\n+"},
        {"newline", "\\n"},
    }};
};
using tables = tablescan::rule_tables<give_back_rules>;

struct give_back_scanner {
    using tables = ::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule == tables::rule("word_digit")) {
            tablescan::give_back<tables>(1);
        } else if (rule == tables::rule("x_lines")) {
            tablescan::give_back<tables>(yyleng - 1);
        }
        static constexpr std::array<const char *, 7> names = {
            "", "word_digit", "word", "digit", "x_lines", "newline", "other"};
        std::printf("%d %s ", static_cast<int>(yylineno), names[static_cast<std::size_t>(rule)]);
        for (int i = 0; i < yyleng; ++i) {
            std::fputs(yytext[i] == '\n' ? "\\n" : "", stdout);
            if (yytext[i] != '\n') {
                std::putchar(yytext[i]);
            }
        }
        std::putchar('\n');
        return std::nullopt;
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<give_back_scanner>();
}
