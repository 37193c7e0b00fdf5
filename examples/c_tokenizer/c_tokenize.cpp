// c_tokenize: the tokens of C source, from a scanner whose tables the build step writes from
// c_tokens.rules.
//
//   c_tokenize [FILE]           one token a line: "LINE KIND TEXT", blanks and newlines left out,
//                               LINE the line the token starts on, newlines in TEXT written \n
//   c_tokenize --count [FILE]   how many tokens of each kind, and the bytes read
//
// Standard input when no FILE is named. A byte no rule takes is the token kind "unexpected". A
// block comment that the input ends in runs to the end of input.
#include <array>
#include <cstddef>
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

// Writes text with each newline as \n.
void put_escaped(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            std::fputs("\\n", stdout);
        } else {
            std::putchar(text[i]);
        }
    }
}

struct c_scanner {
    using tables = c_tokens;
    // input() tells the end of input (-1) from a NUL byte (0) in this variant; a read of a file is
    // not interrupted, so the variant's other difference does not matter here.
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;

    // The rest of a block comment after its opening, up to and with the closing "*/" or to the
    // end of input, read byte by byte past the automaton; a newline it reads raises yylineno.
    //
    // The bytes that input() takes stay in the buffer as part of the token until the next scan,
    // and a buffer holds 16384 bytes, fewer than a long comment. So once a few thousand are
    // pending, the last byte is pushed back with the token start moved to it, and read again:
    // the bytes before it are dropped from the buffer at the next refill.
    static void finish_block_comment()
    {
        constexpr std::ptrdiff_t most_pending = 4096;
        int previous = 0;
        for (;;) {
            int c = tablescan::input<c_scanner>();
            if (c < 0) {
                return;
            }
            if (yy_c_buf_p - yytext_ptr > most_pending) {
                yyunput(c, yy_c_buf_p - 1);
                c = tablescan::input<c_scanner>();
            }
            ++bytes_read;
            if (!counting) {
                const char byte = static_cast<char>(c);
                put_escaped(&byte, 1);
            }
            if (previous == '*' && c == '/') {
                return;
            }
            previous = c;
        }
    }

    static std::optional<int> action(int rule)
    {
        if (rule < 1 || rule > c_tokens::num_rules) {
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        bytes_read += yyleng;
        const bool listed = !counting && rule != c_tokens::blanks && rule != c_tokens::newline;
        if (counting) {
            ++counts[static_cast<std::size_t>(rule)];
        } else if (listed) {
            // Only a newline token holds a newline, so yylineno is the token's line.
            std::printf("%d %s ", static_cast<int>(yylineno), kind(rule));
            put_escaped(yytext, yyleng);
        }
        if (rule == c_tokens::block_comment) {
            finish_block_comment();
        }
        if (listed) {
            std::putchar('\n');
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
