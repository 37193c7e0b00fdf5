// tokentag: a NUMBER line for each run of digits, a WORD line for each letter with the letters
// and digits after it, every other byte copied, all in input order.
#include <string>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

using namespace std::string_literals;

// Checks the exact bytes the filter writes for a given input, and how the run ends. Both helpers
// build a case from a name, an input and the expected output; one is for runs that end normally,
// the other for runs stopped by the token limit. The table collects these cases, and the
// instantiation at the end hands them to the shared filter_cases suite.
filter_case row(std::string name, std::string input, std::string output)
{
    // Only the output is given; the rest of the outcome keeps its defaults, which stand for a run
    // that ends normally.
    return {&tokentag, std::move(name), std::move(input), {std::move(output)}};
}

filter_case too_long(std::string name, std::string input, std::string output)
{
    // The output here is what precedes the token that does not fit: "x 1 " before 8192 letters
    // still gives both tags and both spaces.
    return {&tokentag,
            std::move(name),
            std::move(input),
            {std::move(output), std::string(too_large), 2}};
}

// Every byte value that is neither a letter nor a digit nor 0, in order.
std::string other_bytes()
{
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Byte 0 has rows of its own.
    for (int b = 1; b < 256; ++b) {
        const bool digit = b >= '0' && b <= '9';
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (!digit && !letter) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

std::vector<filter_case> table()
{
    // Padding is computed from the block size: chunk - 5 spaces put "abcde" in the last five bytes
    // of a block, while "abcdefgh" leaves three letters for the next.
    const std::size_t chunk = read_chunk;
    // A token of this length still fits and one byte more is fatal. One byte in front of it fills
    // a block exactly: 1 + 8191 = 8192.
    const std::size_t most = longest_token;
    const std::string number = "NUMBER\n";
    const std::string word = "WORD\n";
    // Some literals are split because an escape would swallow the next characters: "\0" followed
    // by "12" would read as the single byte \012. The s suffix keeps 0 bytes that a plain literal
    // would be cut at.
    return {
        row("example_line", "ab1 42\n", "WORD\n NUMBER\n\n"),
        row("empty", "", ""),
        row("letters_after_digits_begin_a_word", "12ab\n", number + word + "\n"),
        row("digits_after_a_letter_stay_in_the_word", "ab12\n", word + "\n"),
        row("leading_zeros", "007", number),
        row("point_and_exponent", "1.5e3", number + "." + number + word),
        row("underscore_splits", "x_y9", word + "_" + word),
        row("one_digit_and_one_letter", "1 a", number + " " + word),
        row("utf8_letter_splits",
            "a\xC3\xA9"
            "b\n",
            word + "\xC3\xA9" + word + "\n"),
        row("other_bytes_copied", "7" + other_bytes() + "z", number + other_bytes() + word),
        row("nul_bytes", "7\0\0x\0"s, number + "\0\0"s + word + "\0"s),
        row("nul_ends_a_word",
            "ab\0"
            "12"s,
            word + "\0"s + number),
        row("nul_last_in_block",
            spaces(chunk - 1) + "\0"
                                "9"s,
            spaces(chunk - 1) + "\0"s + number),
        row("tags_and_copies_in_order", repeat("a, 1;\n", 5000),
            repeat("WORD\n, NUMBER\n;\n", 5000)),

        // Tokens around the end of the first block read (offset 8192) and of the second (16384).
        row("word_ends_at_block_end", spaces(chunk - 5) + "abcde" + " fgh\n",
            spaces(chunk - 5) + word + " " + word + "\n"),
        row("word_over_block_end", spaces(chunk - 5) + "abcdefgh\n",
            spaces(chunk - 5) + word + "\n"),
        row("number_starts_block", spaces(chunk) + "42\n", spaces(chunk) + number + "\n"),
        row("number_8190_whole_input", digits(most - 1), number),
        row("number_8190_over_block_end", spaces(8000) + digits(most - 1) + "\n",
            spaces(8000) + number + "\n"),
        row("number_8191_and_newline_in_one_block", digits(most) + "\n", number + "\n"),
        row("word_8191_over_block_end", spaces(100) + "a" + digits(most - 1) + "\n",
            spaces(100) + word + "\n"),
        row("word_8191_filling_second_block", spaces(chunk) + letters(most) + "\n",
            spaces(chunk) + word + "\n"),
        row("word_8190_over_second_block_end", spaces(chunk + 4000) + letters(most - 1) + ".",
            spaces(chunk + 4000) + word + "."),
        row("number_8191_whole_input", digits(most), number),
        row("number_8191_ending_first_block", "." + digits(most) + "\n", "." + number + "\n"),
        row("word_8191_ending_second_block", spaces(chunk + 1) + letters(most) + "\n",
            spaces(chunk + 1) + word + "\n"),
        too_long("word_8192", "x 1 " + letters(most + 1) + "\n", word + " " + number + " "),
        too_long("number_8192_over_block_end", spaces(100) + digits(most + 1) + "\n", spaces(100)),
    };
}

// The first argument prefixes the test names, which keeps them apart from other instantiations of
// the same suite.
INSTANTIATE_TEST_SUITE_P(tokentag, filter_cases, testing::ValuesIn(table()), case_name);

}  // namespace
}  // namespace blackbox
