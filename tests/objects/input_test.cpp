// Objects on every kind of input give the tokens that they give on a string: streams,
// descriptors, regions scanned in place, and read functions that return short pieces or are
// interrupted; and tokens of any length, at and around every buffer size.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "object_scanners.hpp"

namespace {

using objects_test::seen;
using pulled = tablescan::scanner<objects_test::pulled_definition>;

// A temporary file holding bytes, at its start.
FILE *file_of(const std::string &bytes)
{
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::rewind(f);
    return f;
}

// A read function handing out bytes in pieces of at most piece bytes; when interrupting, every
// other call fails with EINTR before giving anything.
tablescan::read_function pieces_of(const std::string &bytes, std::size_t piece,
                                   bool interrupting = false)
{
    return [&bytes, piece, interrupting, at = std::size_t{0},
            calls = 0](char *out, std::size_t count) mutable -> std::ptrdiff_t {
        if (interrupting && calls++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        const std::size_t n = std::min({count, piece, bytes.size() - at});
        bytes.copy(out, n, at);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

// Pulls from every kind of input over bytes, and compares each with the pull from a string.
// Read functions hand out pieces of smallest_piece bytes and more: each piece makes a refill
// that walks the unfinished token again from its start.
void expect_every_input_gives(const std::string &bytes, const std::vector<seen> &expected,
                              std::size_t smallest_piece = 1)
{
    {
        pulled s{std::string_view(bytes)};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "from a string";
    }
    {
        FILE *f = file_of(bytes);
        pulled s{f};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "from a stream";
        std::fclose(f);
    }
    {
        FILE *f = file_of(bytes);
        pulled s{fileno(f)};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "from a descriptor";
        std::fclose(f);
    }
    {
        std::string region = bytes + std::string(2, '\0');
        pulled s{std::span<char>(region)};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "in place";
        EXPECT_EQ(region.substr(0, bytes.size()), bytes) << "the region is left as it was";
    }
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4095}, std::size_t{8193}}) {
        if (piece < smallest_piece) {
            continue;
        }
        pulled s{pieces_of(bytes, piece)};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "in pieces of " << piece;
    }
    {
        pulled s{pieces_of(bytes, 5000, true)};
        EXPECT_EQ(objects_test::pull_all(s), expected) << "interrupted before every piece";
    }
}

TEST(inputs, every_kind_gives_the_tokens_of_a_string)
{
    const std::string bytes =
        repeated("name 123 \"str\ning\" /* a\nb */ #c\n", 1200) + "x /* unfinished\n";
    pulled s{std::string_view(bytes)};
    const std::vector<seen> expected = objects_test::pull_all(s);
    ASSERT_GT(expected.size(), 10000u);
    expect_every_input_gives(bytes, expected);
}

// Tokens of every length at and around the text's first size, the buffer's, its read chunk and
// their doubles, as names and as comments of many lines, behind a first token that moves them
// off the buffer's start.
TEST(inputs, tokens_of_any_length)
{
    constexpr std::size_t lengths[] = {8191,  8192,  8193,  16382, 16383, 16384,
                                       16385, 16386, 32768, 32769, 100000};
    for (const std::size_t length : lengths) {
        std::vector<std::string> texts = {"x", " ", std::string(length, 'n'), " ", "y"};
        std::string comment = "/*";
        while (comment.size() < length - 2) {
            comment += comment.size() % 1000 == 999 ? '\n' : 'c';
        }
        comment += "*/";
        texts.insert(texts.end(), {"\n", comment, "\n"});
        std::string bytes;
        std::vector<seen> expected;
        for (const std::string &text : texts) {
            bytes += text;
            const int rule = text == "x" || text == "y" || text[0] == 'n'
                                 ? objects_test::rules::name
                             : text == " "  ? objects_test::rules::blanks
                             : text == "\n" ? objects_test::rules::newline
                                            : objects_test::rules::comment;
            expected.push_back({rule, text, 0, 0, 0, 0});
        }
        objects_test::set_positions(expected);
        SCOPED_TRACE(length);
        expect_every_input_gives(bytes, expected, length <= 8193 ? 7 : 4095);
    }
}

// A token that input() reads on, far past the buffer, as a long bracket would be.
struct reading_on {
    using tables = objects_test::tables;
    static constexpr auto rules =
        tablescan::rule_actions([](tablescan::scan_context &) {}, [](tablescan::scan_context &) {},
                                [](tablescan::scan_context &) {}, [](tablescan::scan_context &) {},
                                [](tablescan::scan_context &s) {
                                    // A line comment: reads on to the next '!'.
                                    int count = 0;
                                    for (int c; (c = s.input()) != '!' && c != -1;) {
                                        ++count;
                                    }
                                    return count;
                                },
                                [](tablescan::scan_context &) {}, [](tablescan::scan_context &) {},
                                [](tablescan::scan_context &) {});
};

TEST(inputs, input_reads_on_past_any_buffer)
{
    const std::string bytes = "a #" + repeated("z\n", 60000) + "! b";
    FILE *f = file_of(bytes);
    tablescan::scanner<reading_on> s{f};
    EXPECT_EQ(s.scan(), 119999);  // "#z" is the token
    EXPECT_EQ(s.line(), 60001);
    EXPECT_EQ(s.column(), 2);
    const tablescan::token t = s.next();
    EXPECT_EQ(t.rule, objects_test::rules::blanks);
    EXPECT_EQ(t.line, 60001);
    EXPECT_EQ(t.column, 2);
    std::fclose(f);
}

}  // namespace
