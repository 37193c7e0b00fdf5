// The token text limit is the same wherever the reads end: a token of 8191 bytes, kept text
// included, always fits and one of 8192 never does. Each long token is placed at every offset
// around the first read-block boundaries and delivered from a file, through a pipe in pieces and
// through a terminal, and every run must give the same one result.
#include <algorithm>
#include <string>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

constexpr std::string_view mega = "mega-";

// A long token and what a filter makes of it, with spaces in front and a newline after it.
struct long_token {
    const std::string *program;
    std::string name;
    std::string body;      // the token, or for moreecho the run of mega- and what follows it
    std::string written;   // what the body gives when it fits
    std::string before;    // for a body that does not fit, what is written before the limit
    bool fits;             // the limit is not exceeded
    std::string trailer;   // written after everything else when the run ends normally
    bool both_boundaries;  // placed at the first block boundary too, not only the second
    long window;           // the body ends up to this many bytes before a boundary
};

// What a run of n mega- tokens writes: the i-th goes out with the i - 1 kept before it.
std::string run_output(std::size_t n)
{
    std::string text;
    for (std::size_t i = 1; i <= n; ++i) {
        text += repeat(mega, i);
    }
    return text;
}

std::vector<long_token> long_tokens()
{
    std::vector<long_token> rows;
    for (const std::size_t length : {longest_token - 1, longest_token, longest_token + 1}) {
        const bool fits = length <= longest_token;
        const std::string size = std::to_string(length);
        rows.push_back({&wordtally, "wordtally_word_" + size, letters(length), "", "", fits,
                        "1 words " + size + " chars\n", true, 2});
        rows.push_back({&tokentag, "tokentag_number_" + size, digits(length), "NUMBER\n", "", fits,
                        "", true, 2});
        rows.push_back({&tokentag, "tokentag_word_" + size, "a" + digits(length - 1), "WORD\n", "",
                        fits, "", true, 2});
    }
    // After 1638 mega- tokens 8190 bytes are kept; the next token has room for one byte.
    const std::size_t longest_run = 1638;
    auto run_then = [&](std::string name, std::size_t n, const std::string &after, bool fits) {
        const std::string body = repeat(mega, n) + after;
        rows.push_back({&moreecho, "moreecho_" + std::move(name), body,
                        run_output(n) + repeat(mega, n) + after, run_output(longest_run), fits, "",
                        false, std::max(2L, static_cast<long>(after.size()))});
    };
    run_then("longest_run_then_newline", longest_run, "", true);
    run_then("longest_run_then_x", longest_run, "x", true);
    // "me" is read on, then the token falls back to the "m".
    run_then("longest_run_then_unfinished_mega", longest_run, "mex", true);
    run_then("longest_run_then_unfinished_kludge", longest_run, "kludgx", true);
    run_then("shorter_run_then_kludge", longest_run - 1, "kludge", true);
    run_then("longest_run_then_kludge", longest_run, "kludge", false);
    run_then("run_past_the_limit", longest_run + 1, "", false);
    return rows;
}

// The terminal: the line in pieces that the end-of-file character hands to the reader, each
// short enough for the terminal's line buffer, then its newline.
run_result through_terminal(const std::string &program, const std::string &line)
{
    terminal_session session(program);
    constexpr std::size_t piece = 4000;
    const std::string text = line.substr(0, line.size() - 1);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        session.send(text.substr(at, piece) + "\x04");
    }
    session.send("\n");
    return session.finish();
}

// Runs the body at every placement through every delivery; each must give the one result.
void expect_one_result(const long_token &c)
{
    // Blocks are read at multiples of 8192 bytes from the start. The offsets put the end of the
    // body at each position from the window's length before such a boundary to 1 byte after
    // it: the walk meets the end of the bytes read inside the last token, right after it, or
    // not at all.
    std::vector<std::size_t> offsets;
    const auto size = static_cast<long>(c.body.size());
    for (long boundary = c.both_boundaries ? 1 : 2; boundary <= 2; ++boundary) {
        const long at = boundary * static_cast<long>(read_chunk);
        for (long end = at - c.window; end <= at + 1; ++end) {
            if (end >= size) {
                offsets.push_back(static_cast<std::size_t>(end - size));
            }
        }
    }
    for (const std::size_t offset : offsets) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const std::string input = spaces(offset) + c.body + "\n";
        const outcome expected =
            c.fits ? outcome{spaces(offset) + c.written + "\n" + c.trailer}
                   : outcome{spaces(offset) + c.before, std::string(too_large), 2};
        EXPECT_TRUE(gives(run(*c.program, input, from_file()), expected)) << "from a file";
        EXPECT_TRUE(gives(run(*c.program, input, in_pieces(1000)), expected))
            << "through a pipe in pieces of 1000 bytes";
        // moreecho's runs write megabytes, too many for a terminal session to collect quickly.
        if (c.program != &moreecho) {
            EXPECT_TRUE(gives(through_terminal(*c.program, input), expected))
                << "through a terminal";
        }
    }
}

// One test per program, over all of its long tokens.
struct program_under_test {
    const std::string *path;
};

std::string program_name(const program_under_test &p)
{
    return p.path->substr(p.path->rfind('/') + 1);
}

void PrintTo(const program_under_test &p, std::ostream *os)
{
    *os << program_name(p);
}

class long_tokens_of : public testing::TestWithParam<program_under_test> {};

TEST_P(long_tokens_of, one_result_whatever_the_reads)
{
    for (const long_token &c : long_tokens()) {
        if (c.program == GetParam().path) {
            SCOPED_TRACE(c.name);
            expect_one_result(c);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(filters, long_tokens_of,
                         testing::Values(program_under_test{&wordtally},
                                         program_under_test{&moreecho},
                                         program_under_test{&tokentag}),
                         [](const testing::TestParamInfo<program_under_test> &info) {
                             return program_name(info.param);
                         });

}  // namespace
}  // namespace blackbox
