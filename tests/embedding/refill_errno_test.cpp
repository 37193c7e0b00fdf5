// A block read clears errno for itself and leaves in it what the read set: an errno from before
// the read does not come back afterwards.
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

}  // namespace
}  // namespace embedding
