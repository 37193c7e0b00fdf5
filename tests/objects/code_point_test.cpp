// Columns in UTF-8 code points, for a definition that asks for them: every byte but a
// continuation byte starts a column, in tokens, in runs of echoed bytes, and in the bytes that
// input() takes and unput() gives back; the lines and the tokens are those of byte columns.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "object_scanners.hpp"

namespace {

using objects_test::seen;

struct code_point_definition {
    using tables = objects_test::tables;
    static constexpr bool columns_in_code_points = true;
};

TEST(code_points, columns_count_code_points_where_the_definition_asks)
{
    // Two-, three- and four-byte sequences in strings, comments and on their own (one token a
    // byte, by the catch-all), a stray continuation byte, and a string across lines.
    const std::string text = "x = \"h\xC3\xA9llo\" \xC3\xBC\n\xE2\x82\xAC y /* \xF0\x9F\x98\x80 */ "
                             "\x80z \"a\n\xC3\xA9\" w\n";
    tablescan::scanner<code_point_definition> s{std::string_view(text)};
    std::vector<seen> got = objects_test::pull_all(s);
    std::vector<seen> expected = got;
    objects_test::set_positions(expected, true);
    EXPECT_EQ(got, expected);
    // The same tokens as with byte columns, which differ after the first non-ASCII byte.
    tablescan::scanner<objects_test::pulled_definition> bytes{std::string_view(text)};
    std::vector<seen> in_bytes = objects_test::pull_all(bytes);
    ASSERT_EQ(got.size(), in_bytes.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, in_bytes[i].text);
        EXPECT_EQ(got[i].end_line, in_bytes[i].end_line);
    }
    EXPECT_EQ(got[4].text, "\"h\xC3\xA9llo\"");
    EXPECT_EQ(got[4].end_column, 12);
    EXPECT_EQ(in_bytes[4].end_column, 13);
}

// A name's action reads the rest of the line with input(), pushes its last byte back and reads
// it again; other bytes are echoed in runs.
struct reading {
    using tables = objects_test::tables;
    static constexpr bool columns_in_code_points = true;
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &s) {
            int c = 0;
            while ((c = s.input()) != '\n' && c != -1) {
            }
            if (c == '\n') {
                s.unput(c);
                (void)s.input();
            }
            return s.column();
        },
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token, tablescan::echo_token,
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token);
};

TEST(code_points, input_unput_and_echo_runs_count_code_points)
{
    FILE *out = std::tmpfile();
    // The name takes "a \xC3\xA9\xE2\x82\xAC!\n" by input(): line 2 starts after it.
    tablescan::scanner<reading> s{
        std::string_view("\xC3\xA9\xC3\xA9 a \xC3\xA9\xE2\x82\xAC!\n\xC3\xBC\xC3\xBC b\n"), out};
    EXPECT_EQ(s.scan(), 1);
    EXPECT_EQ(s.line(), 2);
    // The echoed bytes take two columns, the blank one, the name's line up to its end.
    EXPECT_EQ(s.context().token_column(), 4);
    EXPECT_EQ(s.scan(), 1);
    EXPECT_EQ(s.context().token_line(), 2);
    EXPECT_EQ(s.context().token_column(), 4);
    EXPECT_EQ(s.scan(), 0);
    std::fclose(out);
}

}  // namespace
