// A scanner over the long-text rules, from the table set TABLES (the build step's header or the
// compile-time route's): prints each token as "LINE NAME TEXT", switches to the long-text
// condition at "[[" and back at "]]", and reports a long text still open at the end.
#include <cstdio>
#include <optional>

#include "tablescan/start_condition.hpp"
#include "tablescan/token_loop.hpp"
#include TABLES_HEADER

namespace {

using tokens = TABLES;

const char *name_of(int rule)
{
    switch (rule) {
    case tokens::directive:
        return "directive";
    case tokens::open_long:
        return "open_long";
    case tokens::close_long:
        return "close_long";
    case tokens::long_body:
        return "long_body";
    case tokens::call:
        return "call";
    case tokens::last_word:
        return "last_word";
    case tokens::word:
        return "word";
    case tokens::paren:
        return "paren";
    case tokens::hash:
        return "hash";
    case tokens::blank:
        return "blank";
    case tokens::newline:
        return "newline";
    case tokens::continued:
        return "continued";
    default:
        return "other";
    }
}

struct long_text_scanner {
    using tables = tokens;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        std::printf("%d %s ", static_cast<int>(yylineno), name_of(rule));
        for (int i = 0; i < yyleng; ++i) {
            const char c = yytext[i];
            std::fputs(c == '\n' ? "\\n" : (c == '\t' ? "\\t" : ""), stdout);
            if (c != '\n' && c != '\t') {
                std::putchar(c);
            }
        }
        std::putchar('\n');
        if (rule == tokens::continued) {
            tablescan::set_at_line_start(false);
        } else if (rule == tokens::paren && yytext[0] == ')') {
            tablescan::set_at_line_start(true);  // as if a line started after a ')'
        }
        if (rule == tokens::open_long) {
            tablescan::begin_condition(tokens::conditions::long_text);
        } else if (rule == tokens::close_long) {
            tablescan::begin_condition(tokens::conditions::initial);
        }
        return std::nullopt;
    }

    static int end_of_input(int action)
    {
        if (action == tokens::unfinished_long_text) {
            std::printf("%d unfinished long text\n", static_cast<int>(yylineno));
        }
        return 0;
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<long_text_scanner>();
}
