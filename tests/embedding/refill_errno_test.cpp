// A block read clears errno for itself and leaves in it what the read set: an errno from before
// the read does not come back afterwards. Setting up a buffer on a stream leaves errno as it was,
// whatever the terminal test on the stream sets.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

TEST(RefillErrno, ReadLeavesWhatItSet)
{
    const outcome result = run_in_child([] {
        record_tokens = false;
        on_token = [](int rule) -> std::optional<int> {
            if (rule == 1) {
                note("errno %d ", errno);
            }
            errno = EDOM;  // stale again for the next refill
            return std::nullopt;
        };
        FILE *const stream = stream_of(std::string(8000, ' ') + std::string(1000, 'w'));
        yyset_in(stream);
        errno = EDOM;
        scan_all();
        yylex_destroy();
        std::fclose(stream);
    });
    // The word runs over the end of the first read, so the second read comes before its action.
    EXPECT_EQ(result, normal("errno 0 $"));
}

TEST(RefillErrno, BufferSetUpLeavesItAsItWas)
{
    const outcome result = run_in_child([] {
        FILE *const stream = stream_of("x");
        const auto kept = [] { return errno == EDOM ? "kept" : "changed"; };
        errno = EDOM;
        yyrestart(stream);
        note("restart %s, ", kept());
        errno = EDOM;
        yy_buffer_state *const buffer = yy_create_buffer(stream, 64);
        note("create %s", kept());
        yy_delete_buffer(buffer);
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result, normal("restart kept, create kept"));
}

}  // namespace
}  // namespace embedding
