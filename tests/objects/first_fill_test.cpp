// A set too large to expand when compiled, and not carrying its automaton written out, has that
// automaton filled at its first scan: objects on eight threads that start at once all meet it
// unfilled, and each must still scan what one thread alone scans afterwards. An object walks such
// a set without its state stack, as the process-wide scanner does; the reference loop, which
// always walks with the stack, gives the tokens that walk must give.
#include <latch>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "object_scanners.hpp"
#include "tablescan/dense_automaton.hpp"
#include "tablescan/reference_loop.hpp"
#include "tablescan/scanner.h"
#include "trie_200.hpp"

namespace {

static_assert(!tablescan::dense_automaton<trie_200::tables>::when_compiled);
static_assert(!tablescan::carries_dense_automaton<trie_200::tables>);

struct trie_definition {
    using tables = trie_200::tables;
};

// Every keyword, then each but its last byte, on lines of their own, some times over.
std::string trie_input()
{
    std::string bytes;
    for (int round = 0; round < 20; ++round) {
        for (const std::string_view k : trie_200::keywords) {
            bytes.append(k).append(" ").append(k.substr(0, k.size() - 1)).append("\n");
        }
    }
    return bytes;
}

struct process_wide_trie {
    using tables = trie_200::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule) { return rule; }
};

std::vector<objects_test::seen> scan(const std::string &bytes)
{
    tablescan::scanner<trie_definition> s{std::string_view(bytes)};
    return objects_test::pull_all(s);
}

TEST(threads, the_first_fill_of_a_large_set_is_made_once)
{
    const std::string bytes = trie_input();
    constexpr int thread_count = 8;
    std::vector<std::vector<objects_test::seen>> results(thread_count);
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            results[static_cast<std::size_t>(t)] = scan(bytes);
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    const std::vector<objects_test::seen> alone = scan(bytes);
    ASSERT_GT(alone.size(), 1000U);
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(results[static_cast<std::size_t>(t)], alone) << "thread " << t;
    }
}

// Keywords followed by a blank fall back one byte from the state that stops; their prefixes fall
// back further, to the catch-all rule's first byte.
TEST(large_sets, an_object_gives_the_reference_loops_rules_and_texts)
{
    const std::string bytes = trie_input();
    std::vector<std::pair<int, std::string>> expected;
    yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    while (const int rule = tablescan::reference_loop<process_wide_trie>()) {
        expected.emplace_back(rule, std::string(yytext, static_cast<std::size_t>(yyleng)));
    }
    yylex_destroy();
    std::vector<std::pair<int, std::string>> got;
    for (const objects_test::seen &t : scan(bytes)) {
        got.emplace_back(t.rule, t.text);
    }
    ASSERT_GT(expected.size(), 1000U);
    EXPECT_EQ(got, expected);
}

// Each blank kept as the start of the next token's text: the keyword after it, walked without
// the stack, carries it.
TEST(large_sets, an_object_keeps_text_in_front_of_a_walked_match_as_the_reference_loop_does)
{
    const std::string bytes = trie_input();
    std::vector<std::pair<int, std::string>> expected;
    yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    while (const int rule = tablescan::reference_loop<process_wide_trie>()) {
        expected.emplace_back(rule, std::string(yytext, static_cast<std::size_t>(yyleng)));
        if (expected.back().second == " ") {
            yy_keep_text();
        }
    }
    yylex_destroy();
    std::vector<std::pair<int, std::string>> got;
    tablescan::scanner<trie_definition> s{std::string_view(bytes)};
    while (const tablescan::token t = s.next()) {
        got.emplace_back(t.rule, std::string(t.text));
        if (t.text == " ") {
            s.context().keep_text();
        }
    }
    ASSERT_GT(expected.size(), 1000U);
    ASSERT_EQ(expected[1].second.front(), ' ');
    EXPECT_EQ(got, expected);
}

}  // namespace
