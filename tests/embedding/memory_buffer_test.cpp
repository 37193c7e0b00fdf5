// Scanning bytes already in memory: yy_scan_buffer, yy_scan_bytes and yy_scan_string.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

// A region that is too small or lacks its two trailing 0 bytes is refused, and the scan goes
// on in the buffer that was current.
TEST(MemoryBuffer, ScanBufferRefusesARegionWithoutItsSentinel)
{
    struct region_case {
        const char *name;
        char bytes[5];
        uint32_t size;
    };
    const region_case cases[] = {
        {"size 0", {0, 0}, 0},
        {"size 1", {0, 0}, 1},
        {"last byte not 0", {'a', 'b', 0, 'x'}, 4},
        {"byte before the last not 0", {'a', 'b', 'x', 0}, 4},
    };
    for (const region_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            yy_buffer_state *current = yy_scan_string("ab cd");
            yylex();
            char region[5];
            std::memcpy(region, c.bytes, sizeof region);
            note("(%d %d)", yy_scan_buffer(region, c.size) == nullptr,
                 yy_current_buffer() == current);
            scan_all();
            yylex_destroy();
        });
        EXPECT_EQ(result, normal("[ab](1 1)< >[cd]$"));
    }
}

// An empty memory buffer made before the first yylex: that call meets the end of input at once
// and never reads standard input; so does every call after it.
TEST(MemoryBuffer, AnEmptyOneEndsTheInputAtOnce)
{
    struct empty_case {
        const char *name;
        void (*make)();
    };
    static char region[2] = {0, 0};
    const empty_case cases[] = {
        {"yy_scan_buffer of two 0 bytes", [] { yy_scan_buffer(region, 2); }},
        {"yy_scan_bytes of none", [] { yy_scan_bytes("x", 0); }},
        {"yy_scan_string of the empty string", [] { yy_scan_string(""); }},
    };
    for (const empty_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child(
            [&c] {
                c.make();
                note("%d", yylex());
                note("%d", yylex());
                yylex_destroy();
            },
            "stdin\n");
        EXPECT_EQ(result, normal("$0$0"));
    }
}

TEST(MemoryBuffer, ScanBytesTakesNulsAsInputWhileScanStringStopsAtTheFirst)
{
    struct scan_case {
        const char *name;
        void (*make)();
        const char *trace;
    };
    const scan_case cases[] = {
        {"yy_scan_bytes", [] { yy_scan_bytes("a\0b\n\0", 5); }, "[a]<\\0>[b]<\\n><\\0>$"},
        {"yy_scan_string", [] { yy_scan_string("a\0b\n\0"); }, "[a]$"},
    };
    for (const scan_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            c.make();
            scan_all();
            yylex_destroy();
        });
        EXPECT_EQ(result, normal(c.trace));
    }
}

// yyin is null while a memory buffer is current, through the first yylex call too, and comes
// back with the stream of a record switched to.
TEST(MemoryBuffer, YyinIsNullWhileOneIsCurrent)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of("ab");
        yy_buffer_state *on_stream = yy_create_buffer(stream, YY_DEFAULT_BUFFER_CAPACITY);
        yy_switch_to_buffer(on_stream);
        note("%d ", yyget_in() == stream);
        yy_buffer_state *in_memory = yy_scan_string("x");
        note("%d ", yyget_in() == nullptr);
        yylex();
        note(" %d ", yyget_in() == nullptr);
        yy_switch_to_buffer(on_stream);
        note("%d ", yyget_in() == stream);
        scan_all();
        yy_delete_buffer(in_memory);
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result, normal("1 1 [x] 1 1 [ab]$"));
}

// A memory buffer far longer than the state stack: every walk stays inside the stack, tokens up
// to the length limit are matched wherever they lie, and a longer one ends the process.
TEST(MemoryBuffer, ScansOfAMebibyteNeverOutgrowTheStateStack)
{
    constexpr size_t mebibyte = 1 << 20;
    struct long_case {
        const char *name;
        std::string (*text)();
        outcome expected;
    };
    const long_case cases[] = {
        {"a word of 8191 letters",
         [] {
             return std::string(1000, ' ') + std::string(8191, 'w') +
                    std::string(mebibyte - 9191, ' ');
         },
         normal("$words 1 longest 8191 others 1040385")},
        {"a word of 8192 letters",
         [] {
             return std::string(1000, ' ') + std::string(8192, 'w') +
                    std::string(mebibyte - 9192, ' ');
         },
         fatal_error("", "token too large, exceeds YYLMAX")},
        {"a word of 20000 letters",
         [] { return std::string(20000, 'w') + std::string(mebibyte - 20000, ' '); },
         fatal_error("", "token too large, exceeds YYLMAX")},
        {"short words throughout",
         [] {
             std::string text;
             while (text.size() < mebibyte) {
                 text += "ab ";
             }
             text.resize(mebibyte);
             return text;
         },
         normal("$words 349526 longest 2 others 349525")},
    };
    for (const long_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            const std::string text = c.text();
            yy_scan_bytes(text.data(), static_cast<int32_t>(text.size()));
            record_tokens = false;
            long words = 0;
            long others = 0;
            int longest = 0;
            on_token = [&](int rule) -> std::optional<int> {
                if (rule == 1) {
                    ++words;
                    longest = std::max(longest, yyleng);
                } else {
                    ++others;
                }
                return std::nullopt;
            };
            scan_all();
            note("words %ld longest %d others %ld", words, longest, others);
            yylex_destroy();
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST(MemoryBuffer, ScanBytesWithANegativeLengthIsFatal)
{
    const outcome result = run_in_child([] {
        yy_scan_bytes("ab", -1);
        note("returned");
    });
    EXPECT_EQ(result, fatal_error("", "bad buffer in yy_scan_bytes()"));
}

// The region given to yy_scan_buffer stays the caller's whether its record is deleted or torn
// down; the sanitizer build would report the runtime freeing it.
TEST(MemoryBuffer, TheRegionOfScanBufferStaysTheCallers)
{
    for (const bool delete_record : {true, false}) {
        SCOPED_TRACE(delete_record ? "yy_delete_buffer" : "yylex_destroy");
        const outcome result = run_in_child([delete_record] {
            auto *region = static_cast<char *>(std::malloc(4));
            std::memcpy(region, "ab\0\0", 4);
            yy_buffer_state *record = yy_scan_buffer(region, 4);
            scan_all();
            if (delete_record) {
                yy_delete_buffer(record);
            }
            yylex_destroy();
            note(" %c%c live %ld", region[0], region[1], live_blocks);
            std::free(region);
        });
        EXPECT_EQ(result, normal("[ab]$ ab live 0"));
    }
}

}  // namespace
}  // namespace embedding
