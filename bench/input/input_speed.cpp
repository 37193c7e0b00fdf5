// Character input's cost: a scanner whose block-comment rule reads the rest of the comment with
// input(), as a C tokenizer's comment action does, over a file read into memory and scanned in
// place. bench/run --input counts its instructions with callgrind on a long comment and on an
// empty one; their difference over the comment's bytes is what input() and the action's loop
// take a byte.
//
//   input_speed FILE [ROUNDS]   scans FILE ROUNDS times (1), each time printing the comments
//                               closed and the lines counted
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "tablescan/buffer.h"
#include "tablescan/rules.hpp"
#include "tablescan/scanner.h"
#include "tablescan/token_loop.hpp"

namespace {

long comments = 0;  // closed ones

struct comment_rules {
    static constexpr std::array<std::string_view, 3> patterns = {"[/][*]", "[^/]+", "[/]"};
};

struct comment_scanner;

// The rest of a block comment after its opening, up to and with the closing "*/" or to the end
// of input.
void finish_comment();

struct comment_scanner {
    using tables = tablescan::rule_tables<comment_rules>;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
    static constexpr auto rules = tablescan::rule_actions([] { finish_comment(); },  // 1: "/*"
                                                          [] {},   // 2: other bytes
                                                          [] {},   // 3: a lone '/'
                                                          [] {});  // 4: the catch-all
};

void finish_comment()
{
    int c = tablescan::input<comment_scanner>();
    for (;;) {
        while (c != '*' && c != -1) {
            c = tablescan::input<comment_scanner>();
        }
        if (c == -1) {
            return;
        }
        c = tablescan::input<comment_scanner>();
        if (c == '/') {
            ++comments;
            return;
        }
    }
}

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<comment_scanner>();
}

extern "C" int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    const long rounds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
    if (argc < 2 || argc > 3 || rounds < 1) {
        std::fputs("usage: input_speed FILE [ROUNDS]\n", stderr);
        return 2;
    }
    std::FILE *const file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<char> text;
    std::array<char, 65536> block{};
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        text.insert(text.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    std::fclose(file);
    text.push_back('\0');
    text.push_back('\0');  // the two sentinel bytes yy_scan_buffer expects
    // Scanned in place, and input() leaves a 0 on every byte it takes: each round scans a copy.
    std::vector<char> region(text.size());
    for (long round = 0; round < rounds; ++round) {
        std::memcpy(region.data(), text.data(), text.size());
        if (yy_scan_buffer(region.data(), static_cast<uint32_t>(region.size())) == nullptr) {
            std::fputs("input_speed: yy_scan_buffer refused the file\n", stderr);
            return 2;
        }
        while (yylex() != 0) {
        }
        std::printf("%ld comments closed, %d lines\n", comments, yylineno);
        yylex_destroy();
    }
    return 0;
}
