// What the black-box tests share: the programs under test, the limits their output shows, byte
// builders, and a comparison of a run with its expected outcome that points at the first
// differing byte.
#ifndef TABLESCAN_BLACKBOX_FILTERS_HPP
#define TABLESCAN_BLACKBOX_FILTERS_HPP

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "process.hpp"

namespace blackbox {

using harness::run;
using harness::run_options;
using harness::stdin_kind;
using harness::stdout_kind;
using harness::terminal_session;
using run_result = harness::outcome;

// The programs, as built.
inline const std::string wordtally = WORDTALLY_PROGRAM;
inline const std::string moreecho = MOREECHO_PROGRAM;
inline const std::string tokentag = TOKENTAG_PROGRAM;
// tokentag built without a description of its own.
inline const std::string undescribed = UNDESCRIBED_PROGRAM;

// What --version names: the project's version.
inline const std::string version = TABLESCAN_PROJECT_VERSION "\n";

// The first block read asks for this many bytes, and so does every later one while the token
// text limit keeps the pending bytes short.
inline constexpr std::size_t read_chunk = 8192;
// The largest token, kept text included; the token text holds one byte more, its final NUL.
inline constexpr std::size_t longest_token = 8191;

inline constexpr std::string_view too_large = "token too large, exceeds YYLMAX\n";
inline constexpr std::string_view input_failed = "input in scanner failed\n";
inline constexpr std::string_view disk_full = "write error: No space left on device\n";

std::string repeat(std::string_view text, std::size_t times);
std::string letters(std::size_t count);  // "abc...zab..." without any other byte
std::string digits(std::size_t count);   // "0123456789012..."
std::string spaces(std::size_t count);

// What a run must give.
struct outcome {
    outcome(std::string out = {}, std::string err = {}, int status = 0)
        : out(std::move(out)), err(std::move(err)), status(status)
    {
    }
    std::string out;
    std::string err;
    int status;
};

// Exact comparison of two byte strings.
testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// Exact comparison of standard output, standard error and exit status; a signal or a timeout
// is always a difference.
testing::AssertionResult gives(const run_result &actual, const outcome &expected);

// Run options.
run_options from_file();
run_options in_pieces(std::size_t piece);
run_options onto_dev_full();
run_options reader_closes_after(std::size_t bytes);

// One row of a program's table: an input and what the program must make of it.
struct filter_case {
    const std::string *program;
    std::string name;  // a test name: letters, digits and underscores
    std::string input;
    outcome expected;
};

void PrintTo(const filter_case &c, std::ostream *os);
std::string case_name(const testing::TestParamInfo<filter_case> &info);

// Every program's table runs through this fixture, from a pipe and from a regular file.
class filter_cases : public testing::TestWithParam<filter_case> {};

}  // namespace blackbox

#endif
