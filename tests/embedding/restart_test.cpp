// yyrestart: before the first scan it makes the buffer stack and a buffer on the given stream,
// which the first scan then reads instead of standard input; during a scan it drops the
// unscanned bytes and goes on with the given stream, the line count kept.
#include <gtest/gtest.h>

#include <cstring>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

TEST(Restart, BeforeTheFirstScanTheGivenStreamIsRead)
{
    const outcome result = run_in_child(
        [] {
            yyrestart(stream_of("xy"));
            note("stack %s ", stack_shape().c_str());
            scan_all();
        },
        "abc");
    EXPECT_EQ(result, normal("stack 0/1 [xy]$"));
}

TEST(Restart, DuringAScanDropsTheRestAndKeepsTheLineCount)
{
    const outcome result = run_in_child(
        [] {
            on_token = [](int rule) -> std::optional<int> {
                if (std::strcmp(yytext, "ab") == 0) {
                    yyrestart(stream_of("zz\n"));
                }
                return rule;
            };
            scan_all();
            note(" line %d", yylineno);
        },
        "\n\nab cd\nef\n");
    EXPECT_EQ(result, normal("<\\n><\\n>[ab][zz]<\\n>$ line 4"));
}

}  // namespace
}  // namespace embedding
