// A fatal handler: installing and restoring it, the default when it returns, and for every failure
// the runtime reports, a handler that leaves (by longjmp from C, by an exception from C++), after
// which a teardown frees everything the runtime holds and a new scan works as in a fresh process.
// A block left over shows in live_blocks in every build, and to LeakSanitizer in the asan one.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define EMBEDDING_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMBEDDING_LEAK_CHECK 1
#endif
#endif
#if defined(EMBEDDING_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#include "child_process.hpp"
#include "fatal_cases.h"
#include "test_scanner.hpp"

namespace embedding {
namespace {

#if defined(EMBEDDING_LEAK_CHECK)
[[gnu::noinline]] void scrub_stack()
{
    volatile char bytes[1 << 16];
    for (volatile char &b : bytes) {
        b = 0;
    }
}
#endif

// In a sanitizer build, LeakSanitizer's report on the whole process, on standard error; nothing
// elsewhere, where live_blocks alone tells. It runs here rather than at exit, with the stack below
// scrubbed first: a stale copy of a lost pointer in an unused slot would pass for a reference.
void check_leaks()
{
#if defined(EMBEDDING_LEAK_CHECK)
    scrub_stack();
    __lsan_do_recoverable_leak_check();
#endif
}

struct fatal_failure {
    const char *message;
};

const char *leave_by_exception(void (*provoke)())
{
    void (*const previous)(const char *) =
        yyset_fatal_handler([](const char *message) { throw fatal_failure{message}; });
    const char *caught = nullptr;
    try {
        provoke();
    } catch (const fatal_failure &failure) {
        caught = failure.message;
    }
    yyset_fatal_handler(previous);
    return caught;
}

// The same, with the teardown made by the handler itself before it throws.
const char *leave_by_exception_after_teardown(void (*provoke)())
{
    void (*const previous)(const char *) = yyset_fatal_handler([](const char *message) {
        yylex_destroy();
        throw fatal_failure{message};
    });
    const char *caught = nullptr;
    try {
        provoke();
    } catch (const fatal_failure &failure) {
        caught = failure.message;
    }
    yyset_fatal_handler(previous);
    return caught;
}

void first_handler(const char *message)
{
    note("first got \"%s\"\n", message);
}

void second_handler(const char *) {}

TEST(FatalHandler, ReturnsTheOneItReplacesAndNullRestoresTheDefault)
{
    const outcome result = run_in_child([] {
        note("%d", yyset_fatal_handler(first_handler) == nullptr);
        note("%d", yyset_fatal_handler(second_handler) == first_handler);
        note("%d", yyset_fatal_handler(nullptr) == second_handler);
        note("%d\n", yyset_fatal_handler(nullptr) == nullptr);
        yy_fatal_error("scanner push-back overflow");
    });
    EXPECT_EQ(result, fatal_error("1111\n", "scanner push-back overflow"));
}

// A handler that returns gets the message once; then the runtime reports it and exits as always.
TEST(FatalHandler, ThatReturnsIsFollowedByTheMessageAndStatus2)
{
    const outcome result = run_in_child(
        [] {
            yyset_fatal_handler(first_handler);
            scan_all();
        },
        "ab" + std::string(YYLMAX, 'c'));
    EXPECT_EQ(result, fatal_error("first got \"token too large, exceeds YYLMAX\"\n",
                                  "token too large, exceeds YYLMAX"));
}

// What a child writes after the escape: the message caught, the blocks the runtime still holds
// after the teardown, and a scan of a string from scratch with its own teardown.
constexpr const char *after_escape = "\n--\n";

std::string expected_after(const char *message)
{
    return std::string(after_escape) + "caught \"" + message + "\", held 0\n" +
           "[fresh]< >[start]<\\n>$ line 2, held 0\n";
}

TEST(FatalHandler, ThatLeavesLeavesARuntimeThatATeardownFreesAndThatScansAfresh)
{
    struct way {
        const char *name;
        const char *(*leave)(void (*)());
    };
    for (const way &w :
         {way{"longjmp from C", leave_by_longjmp}, way{"exception from C++", leave_by_exception},
          way{"teardown, then exception", leave_by_exception_after_teardown}}) {
        for (int i = 0; i < fatal_case_count; ++i) {
            const fatal_case &c = fatal_cases[i];
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            outcome result = run_in_child(
                [&] {
                    const char *caught = w.leave(c.provoke);
                    on_token = nullptr;
                    on_wrap = nullptr;
                    failing_allocation = 0;
                    note("%scaught \"%s\"", after_escape, caught != nullptr ? caught : "nothing");
                    yylex_destroy();
                    note(", held %ld\n", live_blocks);
                    yy_scan_string("fresh start\n");
                    scan_all();
                    note(" line %d", yylineno);
                    yylex_destroy();
                    note(", held %ld\n", live_blocks);
                    check_leaks();
                },
                c.input);
            const auto escape = result.out.rfind(after_escape);
            result.out = escape == std::string::npos ? result.out : result.out.substr(escape);
            EXPECT_EQ(result, normal(expected_after(c.message)));
        }
    }
}

}  // namespace
}  // namespace embedding
