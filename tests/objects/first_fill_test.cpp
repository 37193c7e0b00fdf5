// A set too large to expand when compiled, and not carrying its automaton written out, has that
// automaton filled at its first scan: objects on eight threads that start at once all meet it
// unfilled, and each must still scan what one thread alone scans afterwards.
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "object_scanners.hpp"
#include "tablescan/dense_automaton.hpp"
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

}  // namespace
