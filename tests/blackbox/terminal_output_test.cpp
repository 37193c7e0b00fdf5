// Standard output on a terminal is line-buffered: the filters must write exactly the bytes they
// write into a pipe, however long the lines, and the lines must reach the terminal in the same
// order against standard error as fwrite and puts on a line-buffered stream deliver them.
#include <string>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

run_options onto_terminal(bool with_stderr = false)
{
    run_options options = from_file();
    options.out = stdout_kind::terminal;
    options.stderr_on_terminal = with_stderr;
    return options;
}

// A line of length bytes, newline included, made of a unit that gives each filter work to do on
// every few bytes: words to drop, words and numbers to tag, mega- to write twice.
struct line_kind {
    const std::string *program;
    std::string name;
    std::string unit;
};

std::string line_of(const std::string &unit, std::size_t length)
{
    std::string line = repeat(unit, length / unit.size() + 1).substr(0, length - 1);
    return line + "\n";
}

void PrintTo(const line_kind &kind, std::ostream *os)
{
    *os << kind.name;
}

class long_lines : public testing::TestWithParam<line_kind> {};

TEST_P(long_lines, reach_a_terminal_as_they_reach_a_pipe)
{
    const line_kind &kind = GetParam();
    // Around the 1024-byte buffer the C library gives a terminal, then far past it.
    for (const std::size_t length : std::vector<std::size_t>{1, 2, 401, 803, 1023, 1024, 1025, 4097,
                                                             65537, 1 << 20, 3 << 20}) {
        const std::string input = line_of(kind.unit, length) + line_of(kind.unit, 100);
        const run_result piped = run(*kind.program, input, from_file());
        ASSERT_TRUE(gives(piped, {piped.out})) << length << "-byte lines through a pipe";
        EXPECT_TRUE(gives(run(*kind.program, input, onto_terminal()), {piped.out}))
            << length << "-byte lines on a terminal";
    }
}

INSTANTIATE_TEST_SUITE_P(filters, long_lines,
                         testing::Values(line_kind{&wordtally, "wordtally", "a, "},
                                         line_kind{&tokentag, "tokentag", "a 12 abcdefghijklmn "},
                                         line_kind{&moreecho, "moreecho", "mega-x "}),
                         [](const testing::TestParamInfo<line_kind> &info) {
                             return info.param.name;
                         });

// A fatal error on a terminal: every line written before it is on the terminal before the
// message; bytes of an unfinished line follow it, when exit flushes the stream.
TEST(terminal_and_stderr, lines_written_before_a_fatal_error_come_first)
{
    const std::string long_word = letters(longest_token + 1);
    const struct {
        const std::string *program;
        std::string input;
        std::string shown;
    } cases[] = {
        {&tokentag, "ab1 42\n" + long_word + "\n", "WORD\n NUMBER\n\n" + std::string(too_large)},
        {&tokentag, "x 1 " + long_word, "WORD\n NUMBER\n" + std::string(too_large) + " "},
        {&wordtally, "hello, world\n" + long_word, ", \n" + std::string(too_large)},
        {&wordtally, "a,b,c " + long_word, std::string(too_large) + ",, "},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(gives(run(*c.program, c.input, onto_terminal(true)), {c.shown, "", 2}))
            << *c.program << " on \"" << c.input.substr(0, 12) << "...\"";
    }
}

}  // namespace
}  // namespace blackbox
