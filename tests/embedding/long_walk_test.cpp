// Walks longer than the state stack. The programs' long tokens are runs of an accepting state,
// which the walk pushes once; this table set has a state that keeps a run without accepting
// (rule 1 is one or more a's followed by b), so a walk over many a's pushes one entry per byte
// and reaches the end of the stack.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "tablescan/token_loop.hpp"
#include "test_scanner.hpp"

namespace {

// Classes: 0 the byte 0, 1 other bytes, 2 a, 3 b. States: 1 and 2 start, 3 end of buffer,
// 4 one byte (stops), 5 a, 6 a's not yet followed by b (accepts nothing), 7 a's and b (stops),
// 8 jam. Every state owns its row but 4 and 7, which carry the jam base and take the jam
// state's row through their default.
struct a_then_b_tables {
    static constexpr int num_rules = 2;
    static constexpr int num_classes = 4;
    static constexpr int last_state = 7;
    static constexpr int jam_state = 8;
    static constexpr int jam_base = 28;
    static constexpr int template_threshold = 9;
    static constexpr int nul_class = 1;

    static constexpr std::array<int32_t, 256> yy_ec = [] {
        std::array<int32_t, 256> classes{};
        for (std::size_t byte = 1; byte < 256; ++byte) {
            classes[byte] = byte == 'a' ? 2 : byte == 'b' ? 3 : 1;
        }
        return classes;
    }();
    static constexpr std::array<int32_t, 4> yy_meta = {0, 1, 2, 3};
    static constexpr std::array<int16_t, 9> yy_base = {0, 0, 4, 8, 28, 12, 16, 28, 28};
    static constexpr std::array<int16_t, 9> yy_def = {0, 8, 8, 8, 8, 8, 8, 8, 0};
    static constexpr std::array<int16_t, 32> yy_nxt = {3, 4, 5, 4, 3, 4, 5, 4, 8, 8, 8,
                                                       8, 3, 8, 6, 7, 3, 8, 6, 7, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 3, 8, 8, 8};
    static constexpr std::array<int16_t, 32> yy_chk = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3,
                                                       3, 5, 5, 5, 5, 6, 6, 6, 6, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 8, 8, 8, 8};
    static constexpr std::array<int16_t, 10> yy_accept = {0, 1, 1, 1, 2, 3, 4, 4, 5, 5};
    static constexpr std::array<int16_t, 5> yy_acclist = {0, 3, 2, 2, 1};
    static constexpr std::array<int32_t, 3> yy_rule_can_match_eol = {0, 0, 1};
};

struct a_then_b_scanner {
    using tables = a_then_b_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = tablescan::rule_actions(
        [] { std::printf("[a+b %d]", static_cast<int>(yyleng)); },  // 1: a's, then b
        tablescan::echo_token);                                     // 2: any other byte
};

// The same rules, with an action for rule 2 that ends yylex after its token, so that a test can
// take the first tokens of a long text without scanning all of it: each walk over the a's runs
// to their end, so a whole text costs the square of its length.
struct a_then_b_stepping {
    using tables = a_then_b_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = tablescan::rule_actions(
        [] { std::printf("[a+b %d]", static_cast<int>(yyleng)); },  // 1: a's, then b
        [] {
            yy_echo();
            return 2;
        });  // 2: any other byte
};

// The two token loops, each run over the same bytes.
struct loop_case {
    const char *name;
    int (*lex)();
    int (*step)();
};
const loop_case loops[] = {
    {"fast", [] { return tablescan::fast_loop<a_then_b_scanner>(); },
     [] { return tablescan::fast_loop<a_then_b_stepping>(); }},
    {"reference", [] { return tablescan::reference_loop<a_then_b_scanner>(); },
     [] { return tablescan::reference_loop<a_then_b_stepping>(); }}};

// Scans text from memory to its end; the test's yywrap ends the scan at the first end of input.
void scan(int (*lex)(), const std::string &text)
{
    yy_scan_bytes(text.data(), static_cast<int32_t>(text.size()));
    yyset_out(stdout);
    while (lex() != 0) {
    }
    std::fflush(stdout);
    yylex_destroy();
}

// Scans the first tokens of text from memory, each yylex call ending after one of rule 2.
void scan_first(int (*step)(), const std::string &text, int tokens)
{
    yy_scan_bytes(text.data(), static_cast<int32_t>(text.size()));
    yyset_out(stdout);
    for (int i = 0; i < tokens && step() != 0; ++i) {
    }
    std::fflush(stdout);
    yylex_destroy();
}

// Scans text from a stream through a buffer of the given capacity, to its end or, with tokens
// given, its first tokens only.
void scan_stream(int (*lex)(), const std::string &text, int32_t capacity, int tokens = -1)
{
    FILE *const stream = embedding::stream_of(text);
    yy_switch_to_buffer(yy_create_buffer(stream, capacity));
    yyset_out(stdout);
    for (int i = 0; i != tokens && lex() != 0; ++i) {
    }
    std::fflush(stdout);
    yylex_destroy();
    std::fclose(stream);
}

constexpr std::size_t entries = YY_STATE_STACK_ENTRIES;
constexpr std::size_t past_the_stack = entries + 500;
const std::string too_large = "token too large, exceeds YYLMAX";
const std::string overflow = "input buffer overflow, can't enlarge buffer";

TEST(LongWalk, FallsBackOverMoreBytesThanTheStackHolds)
{
    // Every a is its own token: each walk runs to the byte after the a's, past the end of the
    // stack for the first ones, and falls back to its first byte. A walk over n a's and one
    // more byte pushes n + 2 states: the shortest texts here are those that just fit and just
    // do not. After the a's: a byte that stops the walk, the end of the input (the walk meets
    // the sentinel, whose end-of-buffer state is no token), or a NUL, crossed with its class.
    for (const loop_case &loop : loops) {
        for (const std::string &tail : {std::string("x"), std::string(), std::string("\0x", 2)}) {
            for (const std::size_t length :
                 {entries - 3, entries - 2, entries - 1, entries, entries + 1, past_the_stack}) {
                SCOPED_TRACE(std::string(loop.name) + " loop, " + std::to_string(length) +
                             " a's, then " + harness::escaped(tail));
                const std::string text = std::string(length, 'a') + tail;
                EXPECT_EQ(embedding::run_in_child([&] { scan_first(loop.step, text, 3); }),
                          embedding::normal("aaa"));
            }
        }
    }
}

// From a stream the walk cannot go on past the stack into a refill: the lookahead ends the
// process as a full buffer does. Up to the stack's length it scans on, across refills.
TEST(LongWalk, FromAStreamScansOnOrOverflows)
{
    for (const loop_case &loop : loops) {
        for (const std::size_t length : {entries - 2, entries - 1, past_the_stack}) {
            SCOPED_TRACE(std::string(loop.name) + " loop, " + std::to_string(length) + " a's");
            const std::string text(length, 'a');
            EXPECT_EQ(embedding::run_in_child([&] { scan_stream(loop.step, text, 65536, 3); }),
                      length <= entries - 2 ? embedding::normal("aaa")
                                            : embedding::fatal_error("", overflow));
        }
    }
}

TEST(LongWalk, AcceptingPastTheStackIsTooLarge)
{
    const std::string text = std::string(past_the_stack, 'a') + "b";
    for (const loop_case &loop : loops) {
        SCOPED_TRACE(loop.name);
        EXPECT_EQ(embedding::run_in_child([&] { scan(loop.lex, text); }),
                  embedding::fatal_error("", too_large));
        EXPECT_EQ(embedding::run_in_child([&] { scan_stream(loop.lex, text, 65536); }),
                  embedding::fatal_error("", too_large));
    }
}

TEST(LongWalk, AcceptingWithinTheLimitIsOneToken)
{
    for (const loop_case &loop : loops) {
        SCOPED_TRACE(loop.name);
        EXPECT_EQ(embedding::run_in_child([&] { scan(loop.lex, std::string(8000, 'a') + "b\n"); }),
                  embedding::normal("[a+b 8001]\n$"));
    }
}

}  // namespace
