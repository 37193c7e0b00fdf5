// Embedding code that has not asked for the filters' handling of output: a failed write to
// yyout neither stops the scan nor prints anything, and the stream's error flag tells.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

TEST(FailedOutput, ScanGoesOnAndTheErrorFlagTells)
{
    const outcome result = run_in_child([] {
        record_tokens = false;
        long words = 0;
        on_token = [&words](int rule) -> std::optional<int> {
            yy_echo();
            words += rule == 1;
            return std::nullopt;
        };
        FILE *const full = std::fopen("/dev/full", "w");
        yyout = full;
        std::string text;
        while (text.size() < 200000) {
            text += "some words, ";
        }
        yy_scan_string(text.c_str());
        scan_all();
        note("%ld words, error flag %d", words, std::ferror(full) != 0);
        yylex_destroy();
        std::fclose(full);
    });
    EXPECT_EQ(result, normal("$33334 words, error flag 1"));
}

}  // namespace
}  // namespace embedding
