// Character input's cost: a scanner whose block-comment rule reads the rest of the comment with
// input(), as a C tokenizer's comment action does, over a file read into memory and scanned in
// place, by the process-wide scanner or by a scanner object. bench/run --input counts its
// instructions with callgrind on a long comment, scanned once and not at all (ROUNDS 0: the
// file read and copied the same way); their difference over the comment's bytes is what
// input() and the action's loop take a byte.
//
//   input_speed [--object] FILE [ROUNDS]   scans FILE ROUNDS times (1), each time printing the
//                                          comments closed and the lines counted
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "tablescan/buffer.h"
#include "tablescan/rules.hpp"
#include "tablescan/scanner.h"
#include "tablescan/scanner_object.hpp"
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

// The same rules for a scanner object, whose action reads through its context.
void finish_comment_of(tablescan::scan_context &s);

struct comment_object {
    using tables = tablescan::rule_tables<comment_rules>;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &s) { finish_comment_of(s); }, [](tablescan::scan_context &) {},
        [](tablescan::scan_context &) {}, [](tablescan::scan_context &) {});
};

void finish_comment_of(tablescan::scan_context &s)
{
    int c = s.input();
    for (;;) {
        while (c != '*' && c != -1) {
            c = s.input();
        }
        if (c == -1) {
            return;
        }
        c = s.input();
        if (c == '/') {
            ++comments;
            return;
        }
    }
}

// One scan of region, which ends in the two sentinel bytes; the lines counted.
int32_t scan_process_wide(std::vector<char> &region)
{
    if (yy_scan_buffer(region.data(), static_cast<uint32_t>(region.size())) == nullptr) {
        std::fputs("input_speed: yy_scan_buffer refused the file\n", stderr);
        std::exit(2);
    }
    while (yylex() != 0) {
    }
    const int32_t lines = yylineno;
    yylex_destroy();
    return lines;
}

int32_t scan_object(std::vector<char> &region)
{
    tablescan::scanner<comment_object> s{std::span<char>(region)};
    while (s.scan() != 0) {
    }
    return s.line();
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
    const bool object = argc > 1 && std::strcmp(argv[1], "--object") == 0;
    const int first = object ? 2 : 1;
    const long rounds = argc == first + 2 ? std::strtol(argv[first + 1], nullptr, 10) : 1;
    if (argc < first + 1 || argc > first + 2 || rounds < 0) {
        std::fputs("usage: input_speed [--object] FILE [ROUNDS]\n", stderr);
        return 2;
    }
    std::FILE *const file = std::fopen(argv[first], "rb");
    if (file == nullptr) {
        std::perror(argv[first]);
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
    // With no rounds the copy is made once and not scanned, for the cost of all but the scan.
    std::vector<char> region(text.size());
    if (rounds == 0) {
        std::memcpy(region.data(), text.data(), text.size());
        std::printf("copied, the middle byte %d\n", static_cast<int>(region[region.size() / 2]));
    }
    for (long round = 0; round < rounds; ++round) {
        std::memcpy(region.data(), text.data(), text.size());
        const int32_t lines = object ? scan_object(region) : scan_process_wide(region);
        std::printf("%ld comments closed, %d lines\n", comments, lines);
    }
    return 0;
}
