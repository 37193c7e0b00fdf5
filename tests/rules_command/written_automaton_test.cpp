// The dense automaton that the build step writes into the headers of large sets, against the one
// that the runtime fills at the first scan from the same headers' compressed tables: every entry
// of every member the token loop reads. Sets small enough to expand when compiled carry none.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "c_tokens.hpp"
#include "config_tokens.hpp"
#include "json_tokens.hpp"
#include "keyword_tokens.hpp"
#include "tablescan/dense_automaton.hpp"

namespace {

static_assert(tablescan::carries_dense_automaton<c_tokens>);
static_assert(tablescan::carries_dense_automaton<keyword_tokens>);
static_assert(!tablescan::carries_dense_automaton<config_tokens>);
static_assert(!tablescan::carries_dense_automaton<json_tokens>);
static_assert(sizeof(c_tokens::yy_dense.next[0][0]) == 2);
static_assert(sizeof(keyword_tokens::yy_dense.next[0][0]) == 1);

template <class T>
void expect_written_as_filled()
{
    static tablescan::dense_automaton<T> filled;  // too large for the stack
    tablescan::fill_from_tables<T>(filled);
    const auto &written = tablescan::automaton<T>();
    int wrong_entries = 0;
    for (std::size_t s = 0; s < filled.states; ++s) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (written.next[s][byte] != filled.next[s][byte] && ++wrong_entries <= 5) {
                ADD_FAILURE() << "next[" << s << "][" << byte << "]: written "
                              << +written.next[s][byte] << ", filled " << +filled.next[s][byte];
            }
        }
    }
    EXPECT_EQ(wrong_entries, 0);
    EXPECT_EQ(written.nul_next, filled.nul_next);
    EXPECT_EQ(written.stops, filled.stops);
    EXPECT_EQ(written.first_action, filled.first_action);
    EXPECT_EQ(written.one_byte_rule, filled.one_byte_rule);
    EXPECT_EQ(written.skips_runs, filled.skips_runs);
    EXPECT_EQ(written.leaves, filled.leaves);
    int skipping = 0;
    for (std::size_t s = 0; s < filled.states; ++s) {
        if (filled.skips_runs[s]) {
            ++skipping;
            EXPECT_EQ(written.lanes[s].low, filled.lanes[s].low) << "state " << s;
            EXPECT_EQ(written.lanes[s].width, filled.lanes[s].width) << "state " << s;
        }
    }
    // Identifiers, numbers and blanks at the least.
    EXPECT_GE(skipping, 3);
}

TEST(written_automaton, c_tokenizer_as_filled_from_its_tables)
{
    expect_written_as_filled<c_tokens>();
}

TEST(written_automaton, keyword_set_of_one_byte_states_as_filled_from_its_tables)
{
    expect_written_as_filled<keyword_tokens>();
}

}  // namespace
