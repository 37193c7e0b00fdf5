// The dense automaton the token loop walks: the table set expanded into a state x byte table.
//
// Small table sets are expanded when compiled, into constant data with two extras for the fast
// walk: a walk table whose entries hold the next state's row offset, and the byte ranges of the
// self-loops the walk skips. Larger sets would not fit the compilers' constexpr budgets; their
// table lives in static storage, sized when compiled, and is filled from the compressed tables by
// the first yylex (prepare_automaton), with the same self-loop byte ranges but no walk table,
// unless the set carries that table written out by the build step (written_automaton.hpp).
// Either way the walk reads one entry per byte and allocates nothing.
#ifndef TABLESCAN_DENSE_AUTOMATON_HPP
#define TABLESCAN_DENSE_AUTOMATON_HPP

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tablescan/table_set.hpp"
#include "tablescan/written_automaton.hpp"

namespace tablescan {

// Table sets of up to this many states (state 0 and the jam state included) are expanded when
// compiled. It is the most that the walk table's 16-bit entries can address, and the expansion
// then fits gcc's and clang's default constexpr limits for any number of classes.
inline constexpr std::size_t states_expanded_when_compiled = 128;

// The walk table's entries: for state s and byte b, entry s * 256 + b holds the byte offset of
// the next state's row in the table (next * 256 entries * 2 bytes, that is next << row_shift),
// plus leave_bit when the walk must leave its inner loop there: the next state stops the walk
// or skips runs. Adding that offset to the address of the next byte's column needs no
// multiplication on the walk's chain of dependent loads.
struct walk_entry {
    static constexpr unsigned row_shift = 9;
    static constexpr std::uint32_t leave_bit = 1;

    static constexpr std::uint16_t encode(std::size_t state, bool leave)
    {
        return static_cast<std::uint16_t>((state << row_shift) | (leave ? leave_bit : 0));
    }
    static constexpr std::uint32_t row_of(std::size_t state)
    {
        return static_cast<std::uint32_t>(state << row_shift);
    }
    static constexpr std::size_t state_of(std::uint32_t entry) { return entry >> row_shift; }
    static constexpr bool leaves(std::uint32_t entry) { return (entry & leave_bit) != 0; }
};

// The table set expanded, for states 0 to the jam state.
template <table_set T>
struct dense_automaton {
    static constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    static constexpr bool when_compiled = states <= states_expanded_when_compiled;
    using state_type = dense_state_type<T>;

    std::array<std::array<state_type, 256>, states> next{};  // by byte; the byte 0 takes class 0
    std::array<state_type, states> nul_next{};               // on the NUL class
    std::array<bool, states> stops{};                        // carries the jam base
    std::array<std::int16_t, states> first_action{};         // 0: empty accept list
    std::array<bool, states> one_byte_rule{};                // stops, and accepts a rule first

    // Self-loops worth skipping: an accepting state that every byte of up to four byte ranges
    // keeps. The walk steps over a run of such bytes as one block and pushes the state once; the
    // fall-back stops at that entry anyway, since the state accepts.
    struct byte_ranges {
        int count = 0;
        // First byte of each range, and last byte minus first.
        std::array<std::uint8_t, 4> low{};
        std::array<std::uint8_t, 4> width{};
    };
    std::array<bool, states> skips_runs{};
    std::array<byte_ranges, states> run_bytes{};

    static constexpr bool has_walk_table = when_compiled;
    std::array<std::uint16_t, has_walk_table ? states * 256 : 1> walk_table{};  // walk_entry
    // Without a walk table: whether the walk leaves its inner loop on entering the state, that
    // is, whether it stops the walk or skips runs; the walk table's leave bit, by state.
    std::array<bool, has_walk_table ? 1 : states> leaves{};
    // Without a walk table, a skipping state's byte ranges as block operands: each range's first
    // byte and width in all 16 lanes, the unused ranges copies of the first, so that a block
    // test takes four ranges whatever their number.
    struct run_lanes {
        alignas(16) std::array<std::array<std::uint8_t, 16>, 4> low{};
        alignas(16) std::array<std::array<std::uint8_t, 16>, 4> width{};
    };
    std::array<run_lanes, has_walk_table ? 1 : states> lanes{};
};

// The transitions of every state on every class, the step that costs most; a constant of its
// own, so that it has the compiler's whole budget.
template <table_set T>
consteval auto class_rows()
{
    using state_type = typename dense_automaton<T>::state_type;
    std::array<std::array<state_type, T::num_classes>, dense_automaton<T>::states> rows{};
    for (std::size_t c = 0; c < static_cast<std::size_t>(T::num_classes); ++c) {
        rows[0][c] = static_cast<state_type>(T::jam_state);
    }
    for (std::size_t s = 1; s < rows.size(); ++s) {
        state_type *const row = rows[s].data();
        for (int c = 0; c < T::num_classes; ++c) {
            row[c] = static_cast<state_type>(transition<T>(static_cast<int>(s), c));
        }
    }
    return rows;
}

template <table_set T>
inline constexpr auto class_rows_of = class_rows<T>();

// Everything but the transitions themselves, which come from next_state(s, class).
template <table_set T, class NextState>
constexpr void fill_automaton(dense_automaton<T> &a, NextState next_state)
{
    using state_type = typename dense_automaton<T>::state_type;
    for (std::size_t s = 0; s < a.states; ++s) {
        state_type *const row = a.next[s].data();
        for (std::size_t byte = 0; byte < 256; ++byte) {
            row[byte] = static_cast<state_type>(next_state(s, entries<T>::ec[byte]));
        }
        a.nul_next[s] = static_cast<state_type>(next_state(s, T::nul_class));
        a.stops[s] = T::yy_base[s] == T::jam_base;
        a.first_action[s] = static_cast<std::int16_t>(first_action<T>(static_cast<int>(s)));
        a.one_byte_rule[s] =
            a.stops[s] && a.first_action[s] >= 1 && a.first_action[s] <= T::num_rules;
    }
}

// The bytes that keep state s, as ranges; a count of 0 when they make none or more than four.
template <table_set T>
constexpr typename dense_automaton<T>::byte_ranges self_loop_ranges(const dense_automaton<T> &a,
                                                                    std::size_t s)
{
    typename dense_automaton<T>::byte_ranges ranges{};
    const auto *const row = a.next[s].data();
    std::size_t byte = 0;
    while (byte < 256) {
        if (row[byte] != s) {
            ++byte;
            continue;
        }
        std::size_t last = byte;
        while (last + 1 < 256 && row[last + 1] == s) {
            ++last;
        }
        if (ranges.count == 4) {
            return {};
        }
        ranges.low[static_cast<std::size_t>(ranges.count)] = static_cast<std::uint8_t>(byte);
        ranges.width[static_cast<std::size_t>(ranges.count)] =
            static_cast<std::uint8_t>(last - byte);
        ++ranges.count;
        byte = last + 1;
    }
    return ranges;
}

// The self-loops the walk skips, once next, stops and first_action are filled; and, without a
// walk table, the states on which the walk leaves its inner loop and the skipping states'
// block operands.
template <table_set T>
constexpr void mark_runs(dense_automaton<T> &a)
{
    for (std::size_t s = 1; s <= static_cast<std::size_t>(T::last_state); ++s) {
        a.run_bytes[s] = self_loop_ranges<T>(a, s);
        a.skips_runs[s] = !a.stops[s] && a.first_action[s] != 0 && a.run_bytes[s].count != 0;
    }
    if constexpr (!dense_automaton<T>::has_walk_table) {
        for (std::size_t s = 0; s < a.states; ++s) {
            a.leaves[s] = a.stops[s] || a.skips_runs[s];
        }
        for (std::size_t s = 0; s < a.states; ++s) {
            if (!a.skips_runs[s]) {
                continue;
            }
            const auto &ranges = a.run_bytes[s];
            for (std::size_t r = 0; r < 4; ++r) {
                const std::size_t from = r < static_cast<std::size_t>(ranges.count) ? r : 0;
                a.lanes[s].low[r].fill(ranges.low[from]);
                a.lanes[s].width[r].fill(ranges.width[from]);
            }
        }
    }
}

template <table_set T>
consteval dense_automaton<T> expand()
{
    dense_automaton<T> a{};
    constexpr const auto *rows = class_rows_of<T>.data();
    fill_automaton<T>(a, [](std::size_t s, int c) { return static_cast<int>(rows[s].data()[c]); });
    mark_runs<T>(a);
    std::uint16_t *const walk = a.walk_table.data();
    const bool *const stops = a.stops.data();
    const bool *const skips = a.skips_runs.data();
    for (std::size_t s = 0; s < a.states; ++s) {
        const auto *const row = a.next[s].data();
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::size_t to = row[byte];
            walk[s * 256 + byte] = walk_entry::encode(to, stops[to] || skips[to]);
        }
    }
    return a;
}

// The automaton of a set expanded when compiled.
template <table_set T>
requires dense_automaton<T>::when_compiled inline constexpr dense_automaton<T> automaton_of =
    expand<T>();

// The automaton of a larger set that does not carry it written out, filled by prepare_automaton.
template <table_set T>
inline dense_automaton<T> yy_filled_automaton{};
template <table_set T>
inline std::atomic<bool> yy_automaton_filled{false};

// Fills a larger set's automaton from the compressed tables, at run time; state 0 does not
// exist, and its row leads to the jam state so that nothing reads past it.
template <table_set T>
void fill_from_tables(dense_automaton<T> &a)
{
    fill_automaton<T>(a, [](std::size_t s, int c) {
        return s == 0 ? T::jam_state : transition<T>(static_cast<int>(s), c);
    });
    mark_runs<T>(a);
}

// Fills the automaton once in the program: scanners on other threads that meet it unfilled
// wait for the one that fills it.
template <table_set T>
[[gnu::noinline, gnu::cold]] void fill_automaton_once()
{
    static const bool filled = [] {
        fill_from_tables<T>(yy_filled_automaton<T>);
        return true;
    }();
    yy_automaton_filled<T>.store(filled, std::memory_order_release);
}

// Makes the automaton ready to walk; called on entry to yylex. Fills the table of a larger set
// that does not carry it written out the first time.
template <table_set T>
inline void prepare_automaton()
{
    if constexpr (!dense_automaton<T>::when_compiled && !carries_dense_automaton<T>) {
        if (!yy_automaton_filled<T>.load(std::memory_order_acquire)) [[unlikely]] {
            fill_automaton_once<T>();
        }
    }
}

// The automaton to walk, once prepare_automaton has run.
template <table_set T>
[[gnu::always_inline]] inline const auto &automaton()
{
    if constexpr (dense_automaton<T>::when_compiled) {
        return automaton_of<T>;
    } else if constexpr (carries_dense_automaton<T>) {
        return written_automaton_of<T>;
    } else {
        return yy_filled_automaton<T>;
    }
}

}  // namespace tablescan

#endif
