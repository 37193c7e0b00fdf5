// Kept text of every length up to the limit. The scanner keeps the text of every token, so the
// kept text grows by each token's length; a one-byte token (a dot, rule 2) takes the one-byte
// path, a word (rule 1) the walk. Either must end the process when kept text and match would
// make 8192 bytes or more, and not before. The token that reaches the length looked for ends
// the run; a newline behind it keeps the end of input away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

struct kept_case {
    const char *name;
    std::size_t dots;  // one-byte tokens kept before the last token
    std::size_t word;  // letters of the last token; 0: one more dot
    bool too_large;
};

void PrintTo(const kept_case &c, std::ostream *os)
{
    *os << c.name;
}

class KeptText : public testing::TestWithParam<kept_case> {};

TEST_P(KeptText, LimitCountsKeptTextAndMatch)
{
    const kept_case &c = GetParam();
    const std::string tokens =
        std::string(c.dots, '.') + (c.word == 0 ? std::string(".") : std::string(c.word, 'a'));
    static std::size_t target;
    static const std::string *in_memory;
    target = tokens.size();
    const std::string bytes = tokens + "\n";
    const std::string total = std::to_string(tokens.size());
    const outcome expected = c.too_large ? fatal_error("", "token too large, exceeds YYLMAX")
                                         : normal(total + " bytes, last " + tokens.back());
    // From standard input, where the last token meets the end of the first read, and from a
    // memory buffer, where the whole input is there when its scan starts.
    for (const std::string *memory : {static_cast<const std::string *>(nullptr), &bytes}) {
        SCOPED_TRACE(memory == nullptr ? "standard input" : "memory buffer");
        in_memory = memory;
        const outcome result = run_in_child(
            [] {
                record_tokens = false;
                on_token = [](int) -> std::optional<int> {
                    if (static_cast<std::size_t>(yyleng) == target) {
                        note("%d bytes, last %c", static_cast<int>(yyleng), yytext[yyleng - 1]);
                        std::exit(0);
                    }
                    yy_keep_text();
                    return std::nullopt;
                };
                if (in_memory != nullptr) {
                    yy_scan_string(in_memory->c_str());
                }
                scan_all();
            },
            memory == nullptr ? bytes : std::string());
        EXPECT_EQ(result, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, KeptText,
                         testing::Values(kept_case{"one_byte_token_reaches_8191", 8190, 0, false},
                                         kept_case{"one_byte_token_reaches_8192", 8191, 0, true},
                                         kept_case{"word_reaches_8191", 8189, 2, false},
                                         kept_case{"word_reaches_8192", 8190, 2, true}),
                         [](const testing::TestParamInfo<kept_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace embedding
