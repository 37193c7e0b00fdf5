// Pulled objects against the process-wide scanner on the same bytes: rules, texts and lines,
// and columns as the bytes imply them; and objects on eight threads against one thread.
#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "object_scanners.hpp"
#include "tablescan/token_loop.hpp"

namespace {

using objects_test::seen;

struct process_wide_scanner {
    using tables = objects_test::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule) { return rule; }
};

// The process-wide scanner over a copy of bytes; lines as it counts them.
std::vector<seen> process_wide_tokens(const std::string &bytes)
{
    std::vector<seen> tokens;
    yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    for (int32_t line = yylineno;; line = yylineno) {
        const int rule = tablescan::lex<process_wide_scanner>();
        if (rule == 0) {
            break;
        }
        tokens.push_back(
            {rule, std::string(yytext, static_cast<std::size_t>(yyleng)), line, 0, yylineno, 0});
    }
    yylex_destroy();
    return tokens;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

struct input_case {
    const char *name;
    std::string bytes;

    friend void PrintTo(const input_case &c, std::ostream *out)
    {
        *out << c.name << " (" << c.bytes.size() << " bytes)";
    }
};

// Inputs that the process-wide scanner takes whole: every token under its limit.
const std::vector<input_case> &inputs()
{
    static const std::vector<input_case> cases = {
        {"empty", ""},
        {"mixed", "a b\n12 \"x\ny\" /* c\n\n*/ #z\nlast"},
        {"nul_bytes", std::string("a\0b \"\0\n\"\0", 10)},
        {"only_newlines", "\n\n\n"},
        {"unfinished_comment", "x /* never closed\n\n"},
        {"token_at_the_limit", std::string(8191, 'n') + " 1"},
        {"comment_of_many_lines", "/*" + repeated("ab\n", 2700) + "*/x"},
        {"many_lines_past_the_buffer", repeated("ab 12 \"s\"\n", 5000)},
        {"long_comment_across_the_buffer",
         repeated("word ", 3000) + "/*" + repeated("c\n", 4000) + "*/ tail\n"},
    };
    return cases;
}

class pulled : public testing::TestWithParam<input_case> {};

TEST_P(pulled, gives_the_process_wide_tokens_with_their_positions)
{
    std::vector<seen> expected = process_wide_tokens(GetParam().bytes);
    std::vector<seen> lines_counted = expected;
    objects_test::set_positions(expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines_counted[i].line, expected[i].line) << "process-wide token " << i;
        ASSERT_EQ(lines_counted[i].end_line, expected[i].end_line) << "process-wide token " << i;
    }
    tablescan::scanner<objects_test::pulled_definition> s{std::string_view(GetParam().bytes)};
    EXPECT_EQ(objects_test::pull_all(s), expected);
    // The end of input stays the end.
    EXPECT_FALSE(s.next());
}

INSTANTIATE_TEST_SUITE_P(objects, pulled, testing::ValuesIn(inputs()),
                         [](const auto &info) { return std::string(info.param.name); });

// Rules whose tokens end before their trailing context: a fixed trail, a trail holding a
// newline, and r$, so that the given-back bytes' columns and lines are no longer counted.
struct trailing_rules {
    static constexpr std::array<std::string_view, 5> patterns = {
        "ab/cd",   // 1 ab before cd
        "x+/\\n",  // 2 x's before a newline
        "y+$",     // 3 y's at a line's end
        "[a-z]+",  // 4 other words
        "\\n",     // 5 newline
    };
};

struct trailing_definition {
    using tables = tablescan::rule_tables<trailing_rules>;
};

TEST(trailing_context, positions_end_where_the_token_does)
{
    tablescan::scanner<trailing_definition> s{std::string_view("abcd xx\nyy\nab\n")};
    std::vector<seen> got = objects_test::pull_all(s);
    std::vector<seen> expected = {
        {1, "ab", 1, 1, 1, 3}, {4, "cd", 1, 3, 1, 5}, {6, " ", 1, 5, 1, 6},
        {2, "xx", 1, 6, 1, 8}, {5, "\n", 1, 8, 2, 1}, {3, "yy", 2, 1, 2, 3},
        {5, "\n", 2, 3, 3, 1}, {4, "ab", 3, 1, 3, 3}, {5, "\n", 3, 3, 4, 1},
    };
    EXPECT_EQ(got, expected);
}

TEST(threads, each_object_gives_what_one_thread_gives)
{
    std::vector<std::vector<seen>> alone;
    for (const input_case &c : inputs()) {
        tablescan::scanner<objects_test::pulled_definition> s{std::string_view(c.bytes)};
        alone.push_back(objects_test::pull_all(s));
    }
    constexpr int thread_count = 8;
    std::vector<std::vector<std::vector<seen>>> results(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&results, t] {
            for (int round = 0; round < 3; ++round) {
                results[static_cast<std::size_t>(t)].clear();
                for (const input_case &c : inputs()) {
                    tablescan::scanner<objects_test::pulled_definition> s{
                        std::string_view(c.bytes)};
                    results[static_cast<std::size_t>(t)].push_back(objects_test::pull_all(s));
                }
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(results[static_cast<std::size_t>(t)], alone) << "thread " << t;
    }
}

}  // namespace

extern "C" int yywrap(void)
{
    return 1;
}
