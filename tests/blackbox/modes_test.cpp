// On a terminal the filters read a line at a time, and each line's output is out before the
// next line is typed. (Refills at every offset of other inputs: tests/refill.)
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

}  // namespace
}  // namespace blackbox
