// c_tokenize: the tokens of C source, from a scanner whose tables the build step writes from
// c_tokens.rules.
//
//   c_tokenize [FILE]           one token a line: "LINE KIND TEXT", blanks and newlines left out,
//                               LINE the line the token starts on, newlines in TEXT written \n
//   c_tokenize --count [FILE]   how many tokens of each kind, and the bytes read
//
// Standard input when no FILE is named. A byte no rule takes is the token kind "unexpected".
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "c_tokens.hpp"
#include "tablescan/buffer.h"
#include "tablescan/scanner.h"
#include "tablescan/token_loop.hpp"

namespace {

bool counting = false;
std::array<long, c_tokens::num_rules + 1> counts{};
long bytes_read = 0;

const char *kind(int rule)
{
    return rule == c_tokens::num_rules ? "unexpected"
                                       : c_tokens::yy_rule_name[static_cast<std::size_t>(rule)];
}

void print_token(int rule)
{
    int line = static_cast<int>(yylineno);
    for (int i = 0; i < yyleng; ++i) {
        line -= yytext[i] == '\n' ? 1 : 0;
    }
    std::printf("%d %s ", line, kind(rule));
    for (int i = 0; i < yyleng; ++i) {
        if (yytext[i] == '\n') {
            std::fputs("\\n", stdout);
        } else {
            std::putchar(yytext[i]);
        }
    }
    std::putchar('\n');
}

struct c_scanner {
    using tables = c_tokens;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule < 1 || rule > c_tokens::num_rules) {
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        if (counting) {
            ++counts[static_cast<std::size_t>(rule)];
            bytes_read += yyleng;
        } else if (rule != c_tokens::blanks && rule != c_tokens::newline) {
            print_token(rule);
        }
        return std::nullopt;
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<c_scanner>();
}

extern "C" int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--count") == 0) {
        counting = true;
        ++arg;
    }
    std::FILE *file = nullptr;
    if (arg < argc) {
        file = std::fopen(argv[arg], "rb");
        if (file == nullptr) {
            std::perror(argv[arg]);
            return 2;
        }
        yyset_in(file);
        ++arg;
    }
    if (arg < argc) {
        std::fputs("usage: c_tokenize [--count] [FILE]\n", stderr);
        return 2;
    }
    while (yylex() != 0) {
    }
    if (counting) {
        for (int rule = 1; rule <= c_tokens::num_rules; ++rule) {
            if (counts[static_cast<std::size_t>(rule)] != 0) {
                std::printf("%s %ld\n", kind(rule), counts[static_cast<std::size_t>(rule)]);
            }
        }
        std::printf("bytes %ld\n", bytes_read);
    }
    yylex_destroy();
    if (file != nullptr) {
        std::fclose(file);
    }
    return 0;
}
