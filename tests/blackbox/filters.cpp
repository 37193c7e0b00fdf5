/*
 * Builds inputs and run options for the tests and turns a finished run into a GoogleTest result.
 * gives gathers the faults of a run as text, and no text means success. For output that differs,
 * it and same_bytes call difference, which finds the first differing byte and quotes both sides
 * through escaped. The option builders start from a default run_options and set only the fields
 * their case needs.
 */
#include "filters.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace blackbox {
namespace {

// Bytes as a C string literal, so that NULs, control and high bytes are visible.
std::string escaped(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, byte 0xE9 would be negative: it would miss the 0x7F test and print
        // as more than two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\\' || c == '"') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Holds a backslash, an x, two hex digits and the final NUL.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            text += code;
        } else {
            text += c;
        }
    }
    return text;
}

// A short account of how two byte strings differ: their sizes and the bytes around the first
// difference.
std::string difference(std::string_view actual, std::string_view expected)
{
    // Given both ends, mismatch stops at the shorter string: "abc" against "abcd" gives 3, the
    // length of the shorter.
    const auto at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
        actual.begin());
    constexpr std::size_t context = 24;
    // A difference at 100 shows bytes 76 to 123, one at 10 shows 0 to 47. As from never exceeds
    // at, it lies within both strings and substr cannot throw.
    const std::size_t from = at > context ? at - context : 0;
    std::ostringstream text;
    text << actual.size() << " bytes instead of " << expected.size() << ", first difference at "
         << at << "\n      got \"" << escaped(actual.substr(from, 2 * context)) << "\""
         << "\n expected \"" << escaped(expected.substr(from, 2 * context)) << "\"";
    return text.str();
}

run_options with(stdin_kind in, stdout_kind out)
{
    run_options options;
    options.in = in;
    options.out = out;
    return options;
}

}  // namespace

std::string repeat(std::string_view text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

std::string letters(std::size_t count)
{
    std::string result(count, 'a');
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<char>('a' + i % 26);
    }
    return result;
}

std::string digits(std::size_t count)
{
    std::string result(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = static_cast<char>('0' + i % 10);
    }
    return result;
}

std::string spaces(std::size_t count)
{
    return std::string(count, ' ');
}

testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected)
{
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << difference(actual, expected);
}

testing::AssertionResult gives(const run_result &actual, const outcome &expected)
{
    // Faults add up instead of ending the comparison at the first, so one failure message shows
    // status and both streams together.
    std::string faults;
    if (actual.timed_out) {
        faults += "\n  did not end before the deadline";
    }
    // The exit status is compared only when no signal ended the run, so a signal is reported once,
    // not also as a wrong status.
    if (actual.signal != 0) {
        faults += "\n  ended by signal " + std::to_string(actual.signal);
    } else if (actual.status != expected.status) {
        faults += "\n  exit status " + std::to_string(actual.status) + " instead of " +
                  std::to_string(expected.status);
    }
    if (actual.out != expected.out) {
        faults += "\n  standard output: " + difference(actual.out, expected.out);
    }
    if (actual.err != expected.err) {
        faults += "\n  standard error: " + difference(actual.err, expected.err);
    }
    if (faults.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << faults;
}

run_options from_file()
{
    return with(stdin_kind::regular_file, stdout_kind::captured);
}

run_options in_pieces(std::size_t piece)
{
    run_options options;
    options.piece = piece;
    options.pause = std::chrono::microseconds(50);
    return options;
}

run_options onto_dev_full()
{
    return with(stdin_kind::pipe, stdout_kind::dev_full);
}

run_options reader_closes_after(std::size_t bytes)
{
    run_options options = with(stdin_kind::pipe, stdout_kind::closed_early);
    options.read_before_close = bytes;
    return options;
}

// GoogleTest finds this by argument-dependent lookup; it prints the input's size because some
// inputs run to thousands of bytes.
void PrintTo(const filter_case &c, std::ostream *os)
{
    *os << c.name << " (" << c.input.size() << " bytes of input)";
}

std::string case_name(const testing::TestParamInfo<filter_case> &info)
{
    return info.param.name;
}

}  // namespace blackbox
