// Failing streams: output that cannot be written is reported once, with status 2,
// a reader that goes away ends the program by SIGPIPE without a word, and input that cannot be
// read is fatal.
#include <csignal>
#include <string>
#include <vector>

#include "filters.hpp"
#include "tablescan/finish_output.h"

namespace blackbox {
namespace {

const outcome write_failed{"", std::string(disk_full), 2};

// Output on /dev/full. Inputs are tiny (everything is written by the final flush), large
// (writes fail long before the end), or sized from the buffer of standard output: exactly full
// (the final flush writes it), or full and one byte more, so that the full buffer's write fails
// during the scan, the reads after it go on, and nothing is left for the final flush to write:
// the reason must then survive from the failed write to the end.
std::vector<filter_case> full_disk_cases()
{
    const std::size_t buffer = yy_output_buffer_size;
    const std::string count_line_of_none = "0 words 0 chars\n";
    const std::string big = repeat("word, 12 mega-kludge\n", 100000);
    // tokentag writes "WORD\n" and a space for each "ab ".
    const std::string tags = repeat("ab ", buffer / 6) + spaces(buffer % 6);
    return {
        {&wordtally, "wordtally_empty", "", write_failed},
        {&wordtally, "wordtally_tiny", "a b\n", write_failed},
        {&wordtally, "wordtally_large", big, write_failed},
        {&wordtally, "wordtally_one_buffer", spaces(buffer - count_line_of_none.size()),
         write_failed},
        // The count line's own write finds the buffer full.
        {&wordtally, "wordtally_count_line_past_the_buffer",
         spaces(buffer + 1 - count_line_of_none.size()), write_failed},
        {&wordtally,
         "wordtally_too_large",
         "." + letters(longest_token + 1),
         {"", std::string(too_large), 2}},
        {&moreecho, "moreecho_empty", "", {}},
        {&moreecho, "moreecho_tiny", "x", write_failed},
        {&moreecho, "moreecho_large", big, write_failed},
        {&moreecho, "moreecho_one_buffer", spaces(buffer), write_failed},
        {&moreecho, "moreecho_one_buffer_and_a_byte", spaces(buffer + 1), write_failed},
        {&moreecho, "moreecho_two_buffers", spaces(2 * buffer), write_failed},
        {&moreecho, "moreecho_large_token", repeat("mega-", 1000) + "\n", write_failed},
        {&tokentag, "tokentag_empty", "", {}},
        {&tokentag, "tokentag_tiny", "1", write_failed},
        {&tokentag, "tokentag_large", big, write_failed},
        {&tokentag, "tokentag_one_buffer", spaces(buffer), write_failed},
        {&tokentag, "tokentag_one_buffer_and_a_byte", spaces(buffer + 1), write_failed},
        {&tokentag, "tokentag_two_buffers", spaces(2 * buffer), write_failed},
        {&tokentag, "tokentag_tags_fill_the_buffer", tags, write_failed},
        {&tokentag, "tokentag_tags_fill_the_buffer_and_a_byte", tags + " ", write_failed},
        {&tokentag,
         "tokentag_too_large",
         "." + digits(longest_token + 1),
         {"", std::string(too_large), 2}},
    };
}

class full_disk : public testing::TestWithParam<filter_case> {};

TEST_P(full_disk, failed_write_reported_at_the_end)
{
    const filter_case &c = GetParam();
    EXPECT_TRUE(gives(run(*c.program, c.input, onto_dev_full()), c.expected));
}

INSTANTIATE_TEST_SUITE_P(filters, full_disk, testing::ValuesIn(full_disk_cases()), case_name);

struct program_case {
    const std::string *program;
    std::string name;
    std::string input;  // a few MB that make at least as much output
};

void PrintTo(const program_case &c, std::ostream *os)
{
    *os << c.name;
}

class each_program : public testing::TestWithParam<program_case> {};

TEST_P(each_program, ended_by_sigpipe_when_the_reader_goes_away)
{
    const program_case &c = GetParam();
    const run_result result = run(*c.program, c.input, reader_closes_after(1000));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, SIGPIPE);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), 1000u);
}

TEST_P(each_program, unreadable_input_is_fatal)
{
    const program_case &c = GetParam();
    run_options options;
    options.in = stdin_kind::directory;
    EXPECT_TRUE(gives(run(*c.program, "", options), {"", std::string(input_failed), 2}));
}

INSTANTIATE_TEST_SUITE_P(
    filters, each_program,
    testing::Values(program_case{&wordtally, "wordtally", repeat("1 2, 3\n", 500000)},
                    program_case{&moreecho, "moreecho", repeat("mega-kludge\n", 300000)},
                    program_case{&tokentag, "tokentag", repeat("ab 12\n", 500000)}),
    [](const testing::TestParamInfo<program_case> &info) { return info.param.name; });

}  // namespace
}  // namespace blackbox
