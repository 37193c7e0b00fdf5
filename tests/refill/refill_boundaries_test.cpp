// A filter's output must not depend on where its refills fall. The filter's own scanner reads
// the same bytes in one piece (the first block read takes them all) and again with refill
// boundaries at every offset:
// - through buffers made with yy_create_buffer at many capacities, whose reads ask for at most
//   capacity - pending - 1 bytes;
// - through a stream whose every read an interruption cuts short after k bytes, for every k
//   from 1 on, and in the runtime that retries interrupted reads, also with an interruption
//   before any byte of each read.
// Every run ends with yylex_destroy, so that the guarded allocation hooks see a write past a
// buffer's end.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.hpp"
#include "tablescan/buffer.h"
#include "tablescan/scanner.h"
#include "unreadable_page.hpp"
#if SCANNER_OF_WORDTALLY
#include "wordtally/counters.h"
#endif

namespace {

using harness::outcome;

// What differs between the filters here: whether the runtime reads again after an interruption
// that delivered nothing, and the tokens that can still grow when the walk meets the end of the
// bytes read.
#if SCANNER_OF_TOKENTAG
constexpr bool retries_interrupted_reads = true;
#else
constexpr bool retries_interrupted_reads = false;
#endif
// Such a token of n bytes, for n up to longest_growing_token.
std::string growing_token(std::size_t n)
{
#if SCANNER_OF_WORDTALLY
    return std::string(n, 'a');
#elif SCANNER_OF_TOKENTAG
    return std::string(n, '1');
#else
    return std::string("kludge").substr(0, n);  // moreecho's longest token
#endif
}
#if SCANNER_OF_MOREECHO
constexpr std::size_t longest_growing_token = 5;
#else
constexpr std::size_t longest_growing_token = 1000;
#endif

constexpr std::int32_t default_capacity = 16384;
const std::string overflow = "input buffer overflow, can't enlarge buffer\n";

// Scans yyin to its end with the program's yylex, then writes what its main writes after that
// and the line count.
void scan_to_the_end()
{
    while (yylex() != 0) {
    }
#if SCANNER_OF_WORDTALLY
    std::printf("%" PRId64 " words %" PRId64 " chars\n", num_words, num_chars);
#endif
    std::printf("[line %d]", static_cast<int>(yylineno));
    std::fflush(stdout);
    yylex_destroy();
}

// Standard input (a regular file) read through a buffer of the given capacity.
outcome through_buffer(const std::string &input, std::int32_t capacity)
{
    return harness::run(
        [capacity] {
            yy_switch_to_buffer(yy_create_buffer(stdin, capacity));
            scan_to_the_end();
        },
        input);
}

// A stream over bytes whose reads deliver at most `cut` bytes and then fail with EINTR, so that
// every block read ends short; with `interrupt_first`, each read also fails once before any
// byte arrives.
struct interrupted_reads {
    std::string bytes;
    std::size_t next = 0;
    std::size_t cut = 1;
    bool interrupt_first = false;
    int phase = 0;  // 0: before a read, 1: ready to deliver, 2: delivered, fail next
};

ssize_t read_cut_short(void *cookie, char *destination, size_t size)
{
    auto &s = *static_cast<interrupted_reads *>(cookie);
    if (s.phase == 0 && s.interrupt_first) {
        s.phase = 1;
        errno = EINTR;
        return -1;
    }
    if (s.phase == 2) {
        s.phase = 0;
        errno = EINTR;
        return -1;
    }
    const std::size_t n = std::min({size, s.cut, s.bytes.size() - s.next});
    std::copy_n(s.bytes.data() + s.next, n, destination);
    s.next += n;
    s.phase = 2;
    return static_cast<ssize_t>(n);
}

outcome through_interrupted_reads(const std::string &input, std::size_t cut, bool interrupt_first)
{
    return harness::run([&] {
        static interrupted_reads stream;
        stream = {input, 0, cut, interrupt_first, 0};
        cookie_io_functions_t functions{};
        functions.read = read_cut_short;
        yyin = fopencookie(&stream, "r", functions);
        scan_to_the_end();
    });
}

// Pieces that matter to one filter or another: keywords whole and cut short, words, numbers,
// NULs and high bytes. Two pieces at most go without a separator, so that no token outgrows
// the smallest buffer used here.
std::string generated_input(unsigned seed, std::size_t length)
{
    using namespace std::string_literals;
    static const std::vector<std::string> pieces = {
        "mega-", "mega-", "kludge", "m", "meg", "kludg", "ab", "Hello", "x9",       "42",
        "007",   "k",     "mega",   "1", "Z",   "e",     "9z", "meg-",  "\xC3\xA9", "mega-\0"s};
    static const std::vector<std::string> separators = {" ", "\n", "\0"s, ".", "_", "-", "\t"};
    std::mt19937 random(seed);
    std::string input;
    while (input.size() < length) {
        input += pieces[random() % pieces.size()];
        if (random() % 2 == 0) {
            input += pieces[random() % pieces.size()];
        }
        input += separators[random() % separators.size()];
    }
    return input;
}

constexpr unsigned seeds = 3;
constexpr std::size_t input_length = 2500;  // many refills, and one block read in one piece

class RefillBoundaries : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        for (unsigned seed = 0; seed < seeds; ++seed) {
            inputs_.push_back(generated_input(seed, input_length));
            one_piece_.push_back(through_buffer(inputs_.back(), default_capacity));
        }
    }

    static std::vector<std::string> inputs_;
    static std::vector<outcome> one_piece_;
};

std::vector<std::string> RefillBoundaries::inputs_;
std::vector<outcome> RefillBoundaries::one_piece_;

// Every newline is counted, whichever path its token takes (in a run of echoed bytes, alone,
// or inside a longer match).
TEST_F(RefillBoundaries, OnePieceRunSucceedsAndCountsEveryLine)
{
    for (unsigned seed = 0; seed < seeds; ++seed) {
        const outcome &o = one_piece_[seed];
        EXPECT_EQ(o.status, 0) << o;
        EXPECT_EQ(o.err, "");
        const auto lines = 1 + std::count(inputs_[seed].begin(), inputs_[seed].end(), '\n');
        EXPECT_TRUE(o.out.ends_with("[line " + std::to_string(lines) + "]")) << o;
    }
}

TEST_F(RefillBoundaries, EveryCapacity)
{
    std::vector<std::int32_t> capacities;
    for (std::int32_t c = 16; c <= 80; ++c) {
        capacities.push_back(c);
    }
    for (std::int32_t c : {127, 128, 129, 1000, 8191, 8192, 8193, 8194}) {
        capacities.push_back(c);
    }
    for (unsigned seed = 0; seed < seeds; ++seed) {
        for (const std::int32_t capacity : capacities) {
            ASSERT_EQ(through_buffer(inputs_[seed], capacity), one_piece_[seed])
                << "capacity " << capacity << ", seed " << seed;
        }
    }
}

TEST_F(RefillBoundaries, ReadsCutShortAfterEveryCount)
{
    std::vector<bool> interruptions_first{false};
    if (retries_interrupted_reads) {
        interruptions_first.push_back(true);
    }
    for (unsigned seed = 0; seed < seeds; ++seed) {
        for (std::size_t cut = 1; cut <= 40; ++cut) {
            for (const bool first : interruptions_first) {
                ASSERT_EQ(through_interrupted_reads(inputs_[seed], cut, first), one_piece_[seed])
                    << "reads cut after " << cut << " bytes"
                    << (first ? ", interrupted before any byte too" : "") << ", seed " << seed;
            }
        }
    }
}

// A read that an interruption ends before any byte: read again, or fatal, as the runtime says.
TEST_F(RefillBoundaries, InterruptionBeforeAnyByte)
{
    const outcome o = through_interrupted_reads(inputs_[0], 7, true);
    if (retries_interrupted_reads) {
        EXPECT_EQ(o, one_piece_[0]);
    } else {
        EXPECT_EQ(o, (outcome{"", "input in scanner failed\n", 2}));
    }
}

// Bytes scanned in place (yy_scan_buffer) whose sentinel ends right before a page that cannot
// be read: the scan reads nothing past the sentinel, the blocks of its skips and token copies
// included, wherever the last tokens end.
TEST_F(RefillBoundaries, MemoryBufferBeforeAnUnreadablePage)
{
    for (std::size_t length = 1; length <= 48; ++length) {
        const std::string input = inputs_[0].substr(inputs_[0].size() - length);
        const outcome in_place = harness::run([&input] {
            yy_scan_buffer(harness::before_unreadable_page(input),
                           static_cast<uint32_t>(input.size() + 2));
            scan_to_the_end();
        });
        ASSERT_EQ(in_place, through_buffer(input, default_capacity))
            << "last " << length << " bytes";
    }
}

// The first read of a buffer of capacity c asks for c - 1 bytes: a token of c - 1 bytes that
// could still grow leaves no room for the next read, one of c - 2 bytes fits.
TEST(BufferRoom, TokenThatLeavesNoRoomToRead)
{
    for (const int capacity : {1, 2, 3, 6, 7, 8, 100}) {
        for (const int token : {capacity - 1, capacity - 2}) {
            if (token < 0 || static_cast<std::size_t>(token) > longest_growing_token) {
                continue;
            }
            SCOPED_TRACE("capacity " + std::to_string(capacity) + ", token of " +
                         std::to_string(token));
            const std::string input = growing_token(static_cast<std::size_t>(token)) + "\n";
            const outcome o = through_buffer(input, capacity);
            if (token == capacity - 1) {
                EXPECT_EQ(o, (outcome{"", overflow, 2}));
            } else {
                EXPECT_EQ(o, through_buffer(input, default_capacity));
            }
        }
    }
}

}  // namespace
