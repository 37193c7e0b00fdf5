// wordtally: input less its words, then the count line. A word is a run of ASCII letters.
#include <string>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

using namespace std::string_literals;

// Checks which bytes survive when words are removed, and the totals written after them. A normal
// case joins the copied bytes and the count line into one expected output, while a case past the
// token limit expects the copied bytes alone, with the error text and status 2. The table feeds
// both sorts to the shared filter_cases suite.
std::string count_line(long words, long chars)
{
    return std::to_string(words) + " words " + std::to_string(chars) + " chars\n";
}

// The last number counts only letters inside words, not the whole input: "hello, world\n" has 13
// bytes but gives 2 words and 10 chars.
filter_case row(std::string name, std::string input, std::string copied, long words, long chars)
{
    return {&wordtally, std::move(name), std::move(input), {copied + count_line(words, chars)}};
}

// The count line is never written when the run fails; the bytes copied before are.
filter_case too_long(std::string name, std::string input, std::string copied)
{
    return {&wordtally, std::move(name), std::move(input), {copied, std::string(too_large), 2}};
}

// The expected totals are written out as numbers such as 8190 and 8191, so they must be edited by
// hand if longest_token changes.
std::vector<filter_case> table()
{
    // With chunk - 2 spaces in front, "abcd" has two letters on each side of the block end and
    // must still count as one word.
    const std::size_t chunk = read_chunk;
    const std::size_t most = longest_token;
    // In the word_8192 row, dropping "so" and "far" from "so far, " leaves a space, a comma and a
    // space.
    return {
        row("words_removed", "hello, world\n", ", \n", 2, 10),
        row("empty", "", "", 0, 0),
        row("one_letter", "a", "", 1, 1),
        row("no_final_newline", "abc!", "!", 1, 3),
        row("apostrophe_and_hyphen_split", "don't stop-me", "' -", 4, 10),
        row("digits_and_underscore_split", "a1b_c 2\n", "1_ 2\n", 3, 3),
        row("case_does_not_split", "HelloWorld", "", 1, 10),
        row("utf8_letter_splits", "caf\xC3\xA9 na\xC3\xAFve\n", "\xC3\xA9 \xC3\xAF\n", 3, 7),
        row("nul_splits", "ab\0cd"s, "\0"s, 2, 4),
        row("nul_run", "\0\0\0x\0\0"s, "\0\0\0\0\0"s, 1, 1),
        row("nul_last_in_block", spaces(chunk - 1) + "\0ab"s, spaces(chunk - 1) + "\0"s, 1, 2),
        row("nul_first_in_block", "ab" + spaces(chunk - 2) + "\0cd"s, spaces(chunk - 2) + "\0"s, 2,
            4),
        row("many_words_over_blocks", repeat("ab ", 10000), spaces(10000), 10000, 20000),
        row("word_split_by_block_end", spaces(chunk - 2) + "abcd\n", spaces(chunk - 2) + "\n", 1,
            4),

        // Long words: 8191 letters are always counted, wherever a read ends.
        row("word_8190_whole_input", letters(most - 1), "", 1, 8190),
        row("word_8190_over_block_end", spaces(4096) + letters(most - 1) + "\n",
            spaces(4096) + "\n", 1, 8190),
        row("word_8191_and_newline_in_one_block", letters(most) + "\n", "\n", 1, 8191),
        row("word_8191_over_block_end", spaces(100) + letters(most) + "\n", spaces(100) + "\n", 1,
            8191),
        row("word_8191_filling_second_block", spaces(chunk) + letters(most) + "\n",
            spaces(chunk) + "\n", 1, 8191),
        row("word_8191_whole_input", letters(most), "", 1, 8191),
        row("word_8191_ending_first_block", "." + letters(most) + "\n", ".\n", 1, 8191),
        row("word_8191_ending_second_block", spaces(chunk + 1) + letters(most) + "\n",
            spaces(chunk + 1) + "\n", 1, 8191),
        too_long("word_8192", "so far, " + letters(most + 1) + "\n", " , "),
        too_long("word_20000", letters(20000) + "\n", ""),
    };
}

INSTANTIATE_TEST_SUITE_P(wordtally, filter_cases, testing::ValuesIn(table()), case_name);

}  // namespace
}  // namespace blackbox
