// The capacity of a buffer made with yy_create_buffer decides where its refills end (a refill
// asks for at most capacity - pending - 1 bytes), and nothing else: from 8193 bytes on, room for
// the longest token and one more byte, a word's fate is the same at every capacity and offset.
// Below that the buffer itself runs out of room, with its own message.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

const std::string too_large = "token too large, exceeds YYLMAX";
const std::string overflow = "input buffer overflow, can't enlarge buffer";

// Scans the bytes from a stream through a buffer of the given capacity; the trace shows the
// length of every word.
outcome scan_through(int32_t capacity, const std::string &bytes)
{
    return run_in_child([capacity, &bytes] {
        record_tokens = false;
        on_token = [](int rule) -> std::optional<int> {
            if (rule == 1) {
                note("%d ", static_cast<int>(yyleng));
            }
            return std::nullopt;
        };
        FILE *const stream = stream_of(bytes);
        yy_switch_to_buffer(yy_create_buffer(stream, capacity));
        scan_all();
        yylex_destroy();
        std::fclose(stream);
    });
}

TEST(BufferCapacity, WordFateIsTheSameAtEveryCapacityAndOffset)
{
    const int32_t capacities[] = {8193, 8194, 8200, 9000, 12289, 16383, 16384, 16385, 24577};
    const std::size_t offsets[] = {0, 1, 2, 3, 4, 4095, 8189, 8190, 8191, 8192, 8193, 8194};
    for (const std::size_t length : std::initializer_list<std::size_t>{8190, 8191, 8192}) {
        const outcome expected =
            length <= 8191 ? normal(std::to_string(length) + " $") : fatal_error("", too_large);
        for (const int32_t capacity : capacities) {
            for (const std::size_t offset : offsets) {
                SCOPED_TRACE("a word of " + std::to_string(length) + " letters after " +
                             std::to_string(offset) + " spaces, capacity " +
                             std::to_string(capacity));
                EXPECT_EQ(scan_through(capacity,
                                       std::string(offset, ' ') + std::string(length, 'w') + "\n"),
                          expected);
            }
        }
    }
}

// In a memory buffer the whole word is there when its scan starts, so its end is found without
// a refill: the limit is the same.
TEST(BufferCapacity, WordFateIsTheSameInAMemoryBuffer)
{
    for (const std::size_t length : std::initializer_list<std::size_t>{8190, 8191, 8192}) {
        for (const std::size_t offset : std::initializer_list<std::size_t>{0, 1}) {
            SCOPED_TRACE("a word of " + std::to_string(length) + " letters after " +
                         std::to_string(offset) + " spaces");
            const std::string bytes = std::string(offset, ' ') + std::string(length, 'w') + "\n";
            const outcome result = run_in_child([&bytes] {
                record_tokens = false;
                on_token = [](int rule) -> std::optional<int> {
                    if (rule == 1) {
                        note("%d ", static_cast<int>(yyleng));
                    }
                    return std::nullopt;
                };
                yy_scan_string(bytes.c_str());
                scan_all();
                yylex_destroy();
            });
            EXPECT_EQ(result, length <= 8191 ? normal(std::to_string(length) + " $")
                                             : fatal_error("", too_large));
        }
    }
}

TEST(BufferCapacity, TooSmallForThePendingTokenIsAnOverflow)
{
    struct small_case {
        const char *name;
        int32_t capacity;
        std::string bytes;
        outcome expected;
    };
    const small_case cases[] = {
        {"capacity 1: no room for the first read", 1, "ab\n", fatal_error("", overflow)},
        {"capacity 100: a word longer than the buffer", 100, std::string(200, 'w'),
         fatal_error("", overflow)},
        {"capacity 100: words that fit", 100, std::string(90, 'w') + " " + std::string(98, 'w'),
         normal("90 98 $")},
        // 8191 letters pending when the first read of 8192 bytes ends leave no room.
        {"capacity 8192: the longest word over a read's end", 8192,
         " " + std::string(8191, 'w') + "\n", fatal_error("", overflow)},
        {"capacity 8192: a word and its newline in one read", 8192, std::string(8190, 'w') + "\n",
         normal("8190 $")},
    };
    for (const small_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan_through(c.capacity, c.bytes), c.expected);
    }
}

}  // namespace
}  // namespace embedding
