// The end of input with text pending. A refill that reads nothing while an unfinished token is
// pending answers with the last match and reads no more from that buffer until the end of
// input has been reported; after that, the next scan asks the stream again. The stream here
// has more bytes by then (the action appends them and clears its end-of-file flag), so a
// refill that read too early would show them before the "$" of yywrap.
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

TEST(EndOfInput, PendingTokenEndsTheInputBeforeTheStreamIsReadAgain)
{
    const outcome result = run_in_child([] {
        yyin = stream_of("abc");
        on_token = [](int rule) -> std::optional<int> {
            if (std::strcmp(yytext, "abc") == 0) {
                const char more[] = "def\n";
                if (pwrite(fileno(yyin), more, sizeof more - 1, 3) != sizeof more - 1) {
                    std::abort();
                }
                std::clearerr(yyin);
            }
            return rule;
        };
        scan_all();
        note(" then ");
        scan_all();
    });
    EXPECT_EQ(result, normal("[abc]$ then [def]<\\n>$"));
}

}  // namespace
}  // namespace embedding
