// The same bytes must give the same output however they arrive: a line at a time from a
// terminal, with each line's output out before the next line is typed, or through a pipe a few
// bytes per write.
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

using namespace std::chrono_literals;

// A terminal session: lines typed one after the other, the output each must give before the
// next is typed, and what comes after the end of file.
struct terminal_case {
    const std::string *program;
    std::string name;
    std::vector<std::pair<std::string, std::string>> lines;
    std::string at_end;
};

void PrintTo(const terminal_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal : public testing::TestWithParam<terminal_case> {};

TEST_P(terminal, each_line_answered_before_the_next_is_read)
{
    const terminal_case &c = GetParam();
    terminal_session session(*c.program);
    for (const auto &[line, answer] : c.lines) {
        session.send(line);
        // The next line is typed only once this one's output is complete, so a program that
        // waits for more input before answering is stuck here until the wait runs out.
        const std::string got = session.receive(answer.size(), 10s);
        ASSERT_TRUE(same_bytes(got, answer)) << "after typing \"" << line << "\"";
    }
    EXPECT_TRUE(gives(session.finish(), {c.at_end}));
}

INSTANTIATE_TEST_SUITE_P(
    filters, terminal,
    testing::Values(
        terminal_case{&wordtally,
                      "wordtally",
                      {{"hello, world\n", ", \n"}, {"abc def ghi\n", "  \n"}, {"\n", "\n"}},
                      "5 words 19 chars\n"},
        terminal_case{&tokentag,
                      "tokentag",
                      {{"ab1 42\n", "WORD\n NUMBER\n\n"},
                       {"x_y9 1.5e3\n", "WORD\n_WORD\n NUMBER\n.NUMBER\nWORD\n\n"},
                       {"\n", "\n"}},
                      ""},
        terminal_case{&moreecho,
                      "moreecho",
                      {{"mega-kludge\n", "mega-mega-kludge\n"},
                       {"mega-mega-\n", "mega-mega-mega-mega-mega-\n"},
                       {"kludg mega- m\n", "kludg mega-mega- m\n"}},
                      ""}),
    [](const testing::TestParamInfo<terminal_case> &info) { return info.param.name; });

// Inputs made of pieces that matter to one program or another: keywords whole and cut short,
// words, numbers, NULs and high bytes. Long ones cross several block reads.
std::string generated_input(unsigned seed, std::size_t length)
{
    using namespace std::string_literals;
    static const std::vector<std::string> pieces = {
        "mega-", "mega-", "kludge", "m",   "meg",      "kludg", "ab", "Hello",    "x9",   "42",
        "007",   " ",     "\n",     "\0"s, "\xC3\xA9", ".",     "_",  "mega-\0"s, "1.5e3"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string input;
    while (input.size() < length) {
        input += pieces[pick(random)];
    }
    return input;
}

struct pieces_case {
    const std::string *program;
    std::string name;
    std::size_t piece;
};

void PrintTo(const pieces_case &c, std::ostream *os)
{
    *os << c.name << ", " << c.piece << " bytes per write";
}

class pipe_pieces : public testing::TestWithParam<pieces_case> {};

TEST_P(pipe_pieces, same_output_as_one_block)
{
    const pieces_case &c = GetParam();
    // Small pieces make slow runs: the longer inputs, over several block ends, go in larger
    // pieces.
    const std::size_t length = c.piece < 3   ? 3000
                               : c.piece < 7 ? read_chunk + 1000
                                             : 3 * read_chunk;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const std::string input = generated_input(seed, length);
        const run_result whole = run(*c.program, input);
        ASSERT_TRUE(gives(whole, {whole.out})) << "in one block, seed " << seed;
        EXPECT_TRUE(gives(run(*c.program, input, in_pieces(c.piece)), {whole.out}))
            << "seed " << seed;
    }
}

std::vector<pieces_case> pieces_cases()
{
    std::vector<pieces_case> cases;
    for (const auto &[program, name] :
         {std::pair{&wordtally, "wordtally"}, std::pair{&moreecho, "moreecho"},
          std::pair{&tokentag, "tokentag"}}) {
        for (const std::size_t piece : std::initializer_list<std::size_t>{1, 3, 7, 100}) {
            cases.push_back({program, std::string(name) + "_by_" + std::to_string(piece), piece});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(filters, pipe_pieces, testing::ValuesIn(pieces_cases()),
                         [](const testing::TestParamInfo<pieces_case> &info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace blackbox
