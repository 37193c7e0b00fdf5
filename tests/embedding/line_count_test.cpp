// Line counting in a match of several bytes. The programs' only rule that matches a newline
// takes one byte; this table set's rule 1 is a run of newlines, so its matches are walked and
// their newlines counted together, also when a run crosses a refill.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "tablescan/buffer.h"
#include "tablescan/token_loop.hpp"

namespace {

// Classes: 0 the byte 0, 1 other bytes, 2 newline. States: 1 and 2 start, 3 end of buffer,
// 4 one other byte (stops), 5 newlines, 6 jam. State 4 carries the jam base and takes the jam
// state's row through its default.
struct newline_run_tables {
    static constexpr int num_rules = 2;
    static constexpr int num_classes = 3;
    static constexpr int last_state = 5;
    static constexpr int jam_state = 6;
    static constexpr int jam_base = 12;
    static constexpr int template_threshold = 7;
    static constexpr int nul_class = 1;

    static constexpr std::array<int32_t, 256> yy_ec = [] {
        std::array<int32_t, 256> classes{};
        for (std::size_t byte = 1; byte < 256; ++byte) {
            classes[byte] = byte == '\n' ? 2 : 1;
        }
        return classes;
    }();
    static constexpr std::array<int32_t, 3> yy_meta = {0, 1, 2};
    static constexpr std::array<int16_t, 7> yy_base = {0, 0, 3, 6, 12, 9, 12};
    static constexpr std::array<int16_t, 7> yy_def = {0, 6, 6, 6, 6, 6, 0};
    static constexpr std::array<int16_t, 15> yy_nxt = {3, 4, 5, 3, 4, 5, 6, 6, 6, 3, 6, 5, 3, 6, 6};
    static constexpr std::array<int16_t, 15> yy_chk = {1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 6, 6, 6};
    static constexpr std::array<int16_t, 8> yy_accept = {0, 1, 1, 1, 2, 3, 4, 4};
    static constexpr std::array<int16_t, 4> yy_acclist = {0, 3, 2, 1};
    static constexpr std::array<int32_t, 3> yy_rule_can_match_eol = {0, 1, 1};
};

struct newline_run_scanner {
    using tables = newline_run_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule == 1) {
            std::printf("[%d:%d]", static_cast<int>(yyleng), static_cast<int>(yylineno));
        } else {
            tablescan::echo();
        }
        return std::nullopt;
    }
};

using embedding::normal;
using embedding::run_in_child;

TEST(LineCount, RunsOfNewlinesCountedWhole)
{
    // Runs of 1, 3 and 2 newlines; with a buffer of 5 bytes the run of 3 crosses a refill.
    for (const int capacity : {16384, 5}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        const embedding::outcome result = run_in_child(
            [capacity] {
                yy_switch_to_buffer(yy_create_buffer(stdin, capacity));
                while (tablescan::lex<newline_run_scanner>() != 0) {
                }
                std::printf(" line %d", static_cast<int>(yylineno));
            },
            "a\nbc\n\n\nd\n\n");
        EXPECT_EQ(result, normal("a[1:2]bc[3:5]d[2:7]$ line 7"));
    }
}

}  // namespace
