// Failing objects: a token over the length cap, a read error, interrupted reads where the
// definition does not retry them, and a write error are thrown with their position; the
// object is then destroyed or reset. Objects moved or destroyed mid-scan.
#include <cerrno>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "object_scanners.hpp"

namespace {

using objects_test::seen;
using pulled = tablescan::scanner<objects_test::pulled_definition>;

// The message and position of the error that pulling everything throws, or "" if none.
template <class Scanner>
std::string error_of(Scanner &s, int32_t &line, int32_t &column)
{
    try {
        (void)objects_test::pull_all(s);
    } catch (const tablescan::scan_error &e) {
        line = e.line();
        column = e.column();
        return e.what();
    }
    return "";
}

TEST(failures, a_token_over_the_cap_fails_with_its_position_and_the_object_resets)
{
    const std::string bytes = "ab\ncd " + std::string(300, 'x') + " ef";
    for (const bool streamed : {false, true}) {
        FILE *f = std::tmpfile();
        std::fputs(bytes.c_str(), f);
        std::rewind(f);
        pulled s = streamed ? pulled{f} : pulled{std::string_view(bytes)};
        s.set_length_cap(299);
        int32_t line = 0;
        int32_t column = 0;
        EXPECT_EQ(error_of(s, line, column), "token too large, exceeds the scanner's length cap");
        EXPECT_EQ(line, 2);
        EXPECT_EQ(column, 4);
        s.reset(std::string_view("a\nb"));
        std::vector<seen> expected = {
            {1, "a", 0, 0, 0, 0}, {7, "\n", 0, 0, 0, 0}, {1, "b", 0, 0, 0, 0}};
        objects_test::set_positions(expected);
        EXPECT_EQ(objects_test::pull_all(s), expected);
        std::fclose(f);
    }
    // At the cap the token is scanned.
    pulled s{std::string_view(bytes)};
    s.set_length_cap(300);
    EXPECT_EQ(objects_test::pull_all(s).size(), 7u);
}

template <bool retried>
struct interruptible {
    using tables = objects_test::tables;
    static constexpr tablescan::runtime_variant variant = {retried, -1};
};

// Below 16 bytes the cap is 16, so that the text takes a short token as a block.
TEST(failures, a_cap_below_16_bytes_is_16)
{
    for (const std::size_t length : {16u, 17u}) {
        const std::string bytes = "a " + std::string(length, 'x') + " b";
        pulled s{std::string_view(bytes)};
        s.set_length_cap(1);
        int32_t line = 0;
        int32_t column = 0;
        EXPECT_EQ(error_of(s, line, column),
                  length == 16 ? "" : "token too large, exceeds the scanner's length cap")
            << length;
    }
}

// The test rules have one start condition: any other, set or pushed, fails rather than
// starting the scan on a row that is not a start state, or past the automaton.
TEST(failures, a_condition_the_rules_do_not_have_fails)
{
    pulled s{std::string_view("a b")};
    s.context().set_condition(0);
    s.context().push_condition(0);
    for (const int condition : {1, 2, 1000, 1 << 29, -1}) {
        for (const bool pushed : {false, true}) {
            try {
                if (pushed) {
                    s.context().push_condition(condition);
                } else {
                    s.context().set_condition(condition);
                }
                ADD_FAILURE() << "condition " << condition << " taken";
            } catch (const tablescan::scan_error &e) {
                EXPECT_STREQ(e.what(), "bad start condition in a scanner object") << condition;
            }
        }
    }
    EXPECT_EQ(s.context().condition(), 0);
    EXPECT_EQ(objects_test::pull_all(s).size(), 3u);
}

TEST(failures, read_errors_fail_with_their_position)
{
    // Two tokens, then an error or an interruption.
    const auto failing = [](int error) {
        return [error, calls = 0](char *out, std::size_t) mutable -> std::ptrdiff_t {
            if (calls++ == 0) {
                out[0] = 'a';
                out[1] = '\n';
                return 2;
            }
            errno = error;
            return -1;
        };
    };
    int32_t line = 0;
    int32_t column = 0;
    pulled failed{failing(EIO)};
    EXPECT_EQ(error_of(failed, line, column), "input in scanner failed");
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 1);
    tablescan::scanner<interruptible<false>> stopped{failing(EINTR)};
    EXPECT_EQ(error_of(stopped, line, column), "input in scanner failed");
    // Retried, the interruption is read again; then the input ends.
    int calls = 0;
    tablescan::scanner<interruptible<true>> retried{
        [&calls](char *out, std::size_t) -> std::ptrdiff_t {
            ++calls;
            if (calls == 1) {
                errno = EINTR;
                return -1;
            }
            out[0] = 'z';
            return calls == 2 ? 1 : 0;
        }};
    EXPECT_EQ(objects_test::pull_all(retried).size(), 1u);
}

struct echoing {
    using tables = objects_test::tables;
    static constexpr auto rules = tablescan::rule_actions(
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token, tablescan::echo_token,
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token, tablescan::echo_token);
};

TEST(failures, a_write_error_fails_the_scan)
{
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    tablescan::scanner<echoing> s{std::string_view("some words\nand more\n"), full};
    try {
        (void)s.scan();
        ADD_FAILURE() << "no error";
    } catch (const tablescan::scan_error &e) {
        EXPECT_STREQ(e.what(), "output in scanner failed");
        EXPECT_EQ(e.line(), 3);
    }
    std::fclose(full);
}

static_assert(!std::is_copy_constructible_v<pulled> && !std::is_copy_assignable_v<pulled>);
static_assert(std::is_nothrow_move_constructible_v<pulled> &&
              std::is_nothrow_move_assignable_v<pulled>);

TEST(failures, objects_moved_or_destroyed_mid_scan)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += "name /* x\n */ 42\n";
    }
    FILE *f = std::tmpfile();
    std::fputs(bytes.c_str(), f);
    pulled whole{std::string_view(bytes)};
    const std::vector<seen> expected = objects_test::pull_all(whole);

    std::rewind(f);
    pulled first{f};
    std::vector<seen> got;
    for (int i = 0; i < 5000; ++i) {
        const tablescan::token t = first.next();
        got.push_back({t.rule, std::string(t.text), t.line, t.column, t.end_line, t.end_column});
    }
    pulled moved = std::move(first);
    pulled assigned{std::string_view("")};
    assigned = std::move(moved);
    const std::vector<seen> rest = objects_test::pull_all(assigned);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);

    // Destroyed with a token grown past the buffer and buffers stacked: nothing leaks.
    {
        pulled s{std::string_view("/*" + std::string(40000, 'c') + "*/ more")};
        EXPECT_EQ(s.next().text.size(), 40004u);
        s.context().push_buffer(s.context().scan_bytes("pushed bytes"));
        EXPECT_EQ(s.next().text, "pushed");
    }
    std::fclose(f);
}

}  // namespace
