// moreecho: input copied, with each "mega-" written once more in front of the next token. After
// a run of n of them the kept text is n copies (5 * n bytes), and it counts against the token
// text limit of 8191 bytes together with the next token.
#include <initializer_list>
#include <string>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

using namespace std::string_literals;

constexpr std::string_view mega = "mega-";
constexpr std::size_t longest_run = 1638;  // 1638 * 5 = 8190 bytes kept

filter_case row(std::string name, std::string input, std::string output)
{
    return {&moreecho, std::move(name), std::move(input), {std::move(output)}};
}

filter_case unchanged(std::string name, std::string input)
{
    std::string output = input;
    return row(std::move(name), std::move(input), std::move(output));
}

filter_case too_long(std::string name, std::string input, std::string output)
{
    return {&moreecho,
            std::move(name),
            std::move(input),
            {std::move(output), std::string(too_large), 2}};
}

// What a run of n mega- tokens writes: the i-th is written with the i - 1 kept before it.
std::string run_output(std::size_t n)
{
    std::string text;
    for (std::size_t i = 1; i <= n; ++i) {
        text += repeat(mega, i);
    }
    return text;
}

// A run of n mega- tokens and then the token after it, which carries all n in front.
filter_case run_then(std::string name, std::size_t n, std::string after)
{
    return row(std::move(name), repeat(mega, n) + after, run_output(n) + repeat(mega, n) + after);
}

std::vector<filter_case> table()
{
    const std::size_t chunk = read_chunk;
    std::vector<filter_case> rows = {
        row("example", "mega-kludge\n", "mega-mega-kludge\n"),
        row("empty", "", ""),
        row("kept_in_front_of_newline", "mega-\n", "mega-mega-\n"),
        row("two_kept_in_front_of_newline", "mega-mega-\n", repeat(mega, 5) + "\n"),
        row("mega_at_end_written_once", "mega-", "mega-"),
        row("kept_in_front_of_nul", "mega-\0x"s, "mega-mega-\0x"s),
        row("unfinished_kludge_after_mega", "mega-kludg", "mega-mega-kludg"),
        row("kept_then_cleared", "mega-x mega-kludge kludge",
            "mega-mega-x mega-mega-kludge kludge"),
        unchanged("kludge", "kludge"),
        unchanged("megamega", "megamega-"),
        unchanged("mmega", "mmega-"),
        unchanged("upper_case", "MEGA-kludge"),
        unchanged("unfinished_keywords", "m me meg mega mega_ k kl klu klud kludg kludgE\n"),
        unchanged("nul_inside_keywords", "me\0ga- klu\0dge"s),

        // Kept text carried over the end of a block read and over a NUL.
        row("run_over_block_end", spaces(chunk - 2) + "mega-mega-x",
            spaces(chunk - 2) + "mega-mega-mega-mega-mega-x"),
        row("kept_over_block_end", spaces(chunk - 5) + "mega-kludge",
            spaces(chunk - 5) + "mega-mega-kludge"),
        row("kept_over_nul", "mega-mega-\0"s, repeat(mega, 5) + "\0"s),
        row("longest_run_over_block_end", spaces(100) + repeat(mega, longest_run) + "x",
            spaces(100) + run_output(longest_run) + repeat(mega, longest_run) + "x"),

        // The limit: 8190 kept bytes and one more byte is the longest token.
        run_then("longest_run_then_newline", longest_run, "\n"),
        run_then("longest_run_then_m_then_x", longest_run, "mx"),
        run_then("run_of_1637_then_lone_m", longest_run - 1, "m"),
        too_long("run_of_1639", repeat(mega, longest_run + 1), run_output(longest_run)),
        too_long("longest_run_then_kludge", repeat(mega, longest_run) + "kludge",
                 run_output(longest_run)),
        // An unfinished keyword where a read ends: the token falls back to its first byte.
        run_then("longest_run_then_lone_m", longest_run, "m"),
        run_then("longest_run_then_lone_k", longest_run, "k"),
        run_then("longest_run_then_me_over_block_end", longest_run, "mex"),
    };
    for (const std::size_t n : std::initializer_list<std::size_t>{1, 2, 3, 10, 100}) {
        rows.push_back(run_then("run_of_" + std::to_string(n), n, "x"));
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(moreecho, filter_cases, testing::ValuesIn(table()), case_name);

}  // namespace
}  // namespace blackbox
