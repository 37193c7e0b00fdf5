// Embedding code that uses every allocating operation of the runtime (buffers made and pushed
// until the buffer stack grows twice, memory scans of all three kinds, a teardown and a fresh
// start), run with each allocation failing in turn. The hooks below take the place of the
// runtime's own; they count in memory shared with the parent, since each run is a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "process.hpp"
#include "tablescan/internal.h"
#include "tablescan/token_loop.hpp"
#include "tokentag_tables.hpp"

namespace {

struct counters {
    long calls;
    long fail_at;  // 0: none fails
};

counters *shared = nullptr;

bool fails_now()
{
    if (shared == nullptr) {
        return false;
    }
    ++shared->calls;
    return shared->calls == shared->fail_at;
}

// Tags as tokentag writes them, but all to yyout, so one stream holds the whole output.
struct tagging_scanner {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule == 1) {
            std::fputs("NUMBER\n", yyout);
        } else if (rule == 2) {
            std::fputs("WORD\n", yyout);
        } else {
            yy_echo();
        }
        return std::nullopt;
    }
};

void scan_to_end()
{
    while (yylex() != 0) {
    }
}

void scenario(std::FILE *out)
{
    char texts[11][16];
    std::FILE *streams[11];
    for (int i = 0; i < 11; ++i) {
        std::snprintf(texts[i], sizeof texts[i], "s%d %d\n", i, i * 7);
        streams[i] = fmemopen(texts[i], std::char_traits<char>::length(texts[i]), "r");
    }
    // Eleven records on the stack: it is made with one entry, then grows twice.
    for (int i = 0; i < 11; ++i) {
        yypush_buffer_state(yy_create_buffer(streams[i], 64));
    }
    yyset_out(out);
    while (yy_current_buffer() != nullptr) {
        scan_to_end();
        yypop_buffer_state();
    }
    yy_scan_string("x9 y\n");
    scan_to_end();
    yy_delete_buffer(yy_current_buffer());
    char region[] = "zz 42\n\0";  // with the terminating 0, the two sentinel bytes
    yy_scan_buffer(region, sizeof region);
    scan_to_end();
    yyrestart(streams[0]);  // the memory record, restarted on a stream (at its end)
    scan_to_end();
    yylex_destroy();
    yy_scan_bytes("q 7\0r\n", 6);
    yyset_out(out);
    scan_to_end();
    yylex_destroy();
    for (std::FILE *stream : streams) {
        std::fclose(stream);
    }
}

struct run_result {
    harness::outcome ending;
    long calls = 0;  // allocations the run asked for
};

run_result run_failing(long fail_at)
{
    shared->calls = 0;
    shared->fail_at = fail_at;
    run_result r;
    r.ending = harness::run([] { scenario(stdout); });
    r.calls = shared->calls;
    return r;
}

TEST(EmbeddingAllocation, EachAllocationFailingInTurn)
{
    shared = static_cast<counters *>(
        mmap(nullptr, sizeof(counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    const run_result clean = run_failing(0);
    const harness::outcome &ran = clean.ending;
    ASSERT_EQ(ran.status, 0) << ran;
    ASSERT_EQ(ran.err, "");
    std::string expected;
    for (int i = 10; i >= 0; --i) {
        expected += "WORD\n NUMBER\n\n";
    }
    expected += "WORD\n WORD\n\nWORD\n NUMBER\n\nWORD\n NUMBER\n";
    expected += std::string(1, '\0') + "WORD\n\n";
    EXPECT_EQ(ran.out, expected);

    const std::set<std::string> messages = {
        "out of dynamic memory in yylex()\n",
        "out of dynamic memory in yyensure_buffer_stack()\n",
        "out of dynamic memory in yy_create_buffer()\n",
        "out of dynamic memory in yy_scan_buffer()\n",
        "out of dynamic memory in yy_scan_bytes()\n",
    };
    std::string sites;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " failing");
        const run_result failing = run_failing(k);
        const harness::outcome &r = failing.ending;
        if (failing.calls < k) {
            EXPECT_EQ(r.status, 0) << r;
            EXPECT_EQ(r.out, expected);
            EXPECT_EQ(k - 1, clean.calls);
            break;
        }
        ASSERT_EQ(r.signal, 0) << r;
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(messages.count(r.err), 1u) << r.err;
        EXPECT_EQ(r.out, expected.substr(0, r.out.size())) << "not what the run wrote before";
        sites += std::to_string(k) + ": " + r.err;
    }
    std::printf("%s", sites.c_str());
    munmap(shared, sizeof(counters));
    shared = nullptr;
}

}  // namespace

extern "C" {

int yylex(void)
{
    return tablescan::lex<tagging_scanner>();
}

int yywrap(void)
{
    return 1;
}

void *yyalloc(size_t size)
{
    return fails_now() ? nullptr : std::malloc(size);
}

void *yyrealloc(void *ptr, size_t size)
{
    return fails_now() ? nullptr : std::realloc(ptr, size);
}

void yyfree(void *ptr)
{
    std::free(ptr);
}
}
