// A table set's dense automaton written out as constant data beside its compressed tables, as
// tablescan-rules writes it for sets too large to expand when compiled, so that the first scan
// has nothing to fill; and the checks of that data against the compressed tables.
//
// With states = jam_state + 1 (states 0 to the jam state) and state_type std::uint8_t for up to
// 256 states, else std::uint16_t, a table set carries it as one static constexpr member
// yy_dense, of a struct type of the set's own with these members (one object, so
// that the walk reaches every member from one address):
//
//   next            std::array<std::array<state_type, 256>, states>
//                   the state after each byte: transition(s, yy_ec[byte]); row 0 leads to the
//                   jam state
//   nul_next        std::array<state_type, states>     the state after the NUL class
//   stops           std::array<bool, states>           yy_base[s] is the jam base
//   first_action    std::array<std::int16_t, states>   the first action of s, 0 for none
//   one_byte_rule   std::array<bool, states>           stops, and accepts a rule first
//   skips_runs      std::array<bool, states>           an ordinary state that accepts, does not
//                   stop, and that the bytes of one to four byte ranges keep
//   leaves          std::array<bool, states>           stops or skips runs
//   lanes           std::array<L, n>   a skipping state's ranges: each range's first byte and
//                   its last minus first, in all 16 lanes, the unused ranges copies of the
//                   first; L a struct of two members low and width, each
//                   std::array<std::array<std::uint8_t, 16>, 4>, aligned to 16 bytes; n at
//                   least 1, so that the walk's reads of entry 0 are in bounds where no state
//                   skips
//   lane_of         std::array<std::uint16_t, states>  a skipping state's entry of lanes, 0 for
//                   the other states
//
// The members hold what dense_automaton.hpp fills at the first scan for a set without them,
// and the token loop reads them in its place (automaton(), dense_automaton.hpp). The compressed
// tables stay the source. When compiled, every member is checked against them but the rows of
// states that skip no runs, of which only the entries each state owns in yy_nxt are, each at one
// byte of its class: reading every entry of a few hundred rows costs a compiler a second or more. A
// state left unmarked that could skip runs would only be walked byte by byte. The build step's
// tests compare every entry with the automaton filled from the compressed tables.
#ifndef TABLESCAN_WRITTEN_AUTOMATON_HPP
#define TABLESCAN_WRITTEN_AUTOMATON_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "tablescan/table_set.hpp"

namespace tablescan {

// The dense automaton's state numbers: one byte while they fit.
template <table_set T>
using dense_state_type = std::conditional_t<(static_cast<std::size_t>(T::jam_state) + 1 <= 256),
                                            std::uint8_t, std::uint16_t>;

// A table set that carries its dense automaton written out.
template <class T>
concept carries_dense_automaton = table_set<T> && requires
{
    T::yy_dense;
};

namespace check {

template <table_set T>
consteval bool written_members_have_their_types()
{
    constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    using state_type = dense_state_type<T>;
    using flags = std::array<bool, states>;
    using lanes = typename decltype(T::yy_dense.lanes)::value_type;
    using lane_rows = std::array<std::array<std::uint8_t, 16>, 4>;
    static_assert(std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.next)>,
                                 std::array<std::array<state_type, 256>, states>>,
                  "yy_dense.next holds 256 state numbers of the state type for each state");
    static_assert(std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.nul_next)>,
                                 std::array<state_type, states>>,
                  "yy_dense.nul_next holds a state number of the state type for each state");
    static_assert(
        std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.stops)>, flags> &&
            std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.one_byte_rule)>, flags> &&
            std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.skips_runs)>, flags> &&
            std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.leaves)>, flags>,
        "yy_dense.stops, yy_dense.one_byte_rule, yy_dense.skips_runs and "
        "yy_dense.leaves hold a bool for each state");
    static_assert(std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.first_action)>,
                                 std::array<std::int16_t, states>>,
                  "yy_dense.first_action holds an int16_t for each state");
    static_assert(std::is_same_v<std::remove_cv_t<decltype(T::yy_dense.lane_of)>,
                                 std::array<std::uint16_t, states>>,
                  "yy_dense.lane_of holds a uint16_t for each state");
    static_assert(std::is_same_v<decltype(lanes::low), lane_rows> &&
                      std::is_same_v<decltype(lanes::width), lane_rows>,
                  "each entry of yy_dense.lanes holds low and width, four rows of 16 bytes each");
    static_assert(alignof(lanes) >= 16 && offsetof(lanes, width) % 16 == 0,
                  "each entry of yy_dense.lanes keeps every row of 16 bytes aligned to 16");
    static_assert(T::yy_dense.lanes.size() >= 1, "yy_dense.lanes holds at least one entry");
    return true;
}

// The transition of state s (1 or more) on the class of byte b, or on the NUL class when b is
// 256, from its own entry or from the written row of its default state: the step of
// transition() taken once, so that each row is checked in constant time an entry, the rows of
// the default states standing for the rest of the chain. A chain onto a template state, which
// has no row, is followed to its end.
template <table_set T>
constexpr int expected_next(std::size_t s, std::size_t b)
{
    const int c = b < 256 ? entries<T>::ec[b] : T::nul_class;
    const auto i = static_cast<std::size_t>(entries<T>::base[s] + c);
    if (owns<T>(static_cast<int>(s), i)) {
        return entries<T>::nxt[i];
    }
    const int d = entries<T>::def[s];
    if (d >= T::template_threshold) {
        return transition<T>(d, entries<T>::meta[static_cast<std::size_t>(c)]);
    }
    return b < 256 ? T::yy_dense.next.data()[static_cast<std::size_t>(d)].data()[b]
                   : T::yy_dense.nul_next.data()[static_cast<std::size_t>(d)];
}

// Every member but the rows, state by state.
template <table_set T>
constexpr bool written_states_hold()
{
    constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    const bool *const stops = T::yy_dense.stops.data();
    const bool *const one_byte_rule = T::yy_dense.one_byte_rule.data();
    const bool *const skips = T::yy_dense.skips_runs.data();
    const bool *const leaves = T::yy_dense.leaves.data();
    const auto *const actions = T::yy_dense.first_action.data();
    const auto *const nul_next = T::yy_dense.nul_next.data();
    const auto *const lane_of = T::yy_dense.lane_of.data();
    for (std::size_t s = 0; s < states; ++s) {
        const bool stop = entries<T>::base[s] == T::jam_base;
        const int action = first_action<T>(static_cast<int>(s));
        require(stops[s] == stop, "yy_dense.stops: a state stops when it carries the jam base");
        require(actions[s] == action, "yy_dense.first_action holds the first action of each state");
        require(one_byte_rule[s] == (stop && action >= 1 && action <= T::num_rules),
                "yy_dense.one_byte_rule: a state that stops and accepts a rule first");
        require(leaves[s] == (stop || skips[s]), "yy_dense.leaves: a state that stops or skips");
        require(skips[s] ? lane_of[s] < T::yy_dense.lanes.size() : lane_of[s] == 0,
                "yy_dense.lane_of names an entry of yy_dense.lanes for each skipping state, 0 "
                "for the others");
        require(nul_next[s] == (s == 0 ? T::jam_state : expected_next<T>(s, 256)),
                "yy_dense.nul_next holds the transition of each state on the NUL class");
    }
    return true;
}

// The entries each state owns in yy_nxt, each at one byte of its class.
template <table_set T>
constexpr bool written_owned_entries_hold()
{
    std::array<int, 256> byte_of_class{};  // 256: no byte
    byte_of_class.fill(256);
    for (std::size_t b = 256; b-- > 0;) {
        byte_of_class[static_cast<std::size_t>(entries<T>::ec[b])] = static_cast<int>(b);
    }
    for (std::size_t i = 0; i < T::yy_chk.size(); ++i) {
        const int s = entries<T>::chk[i];
        if (s < 1 || s > T::jam_state || !owns<T>(s, i)) {
            continue;
        }
        const auto c = static_cast<std::size_t>(static_cast<int>(i) -
                                                entries<T>::base[static_cast<std::size_t>(s)]);
        if (byte_of_class[c] != 256) {
            require(T::yy_dense.next.data()[static_cast<std::size_t>(s)]
                            .data()[static_cast<std::size_t>(byte_of_class[c])] ==
                        entries<T>::nxt[i],
                    "yy_dense.next holds the entries that each state owns in yy_nxt");
        }
    }
    const auto *const row_0 = T::yy_dense.next.data()[0].data();
    for (std::size_t b = 0; b < 256; ++b) {
        require(row_0[b] == T::jam_state, "yy_dense.next leads from state 0 to the jam state");
    }
    return true;
}

// The rows of the skipping states among states first to first + states_in_a_check - 1, byte by
// byte, and the self-loops they make: a state skips runs only when it is an ordinary state
// that accepts and does not stop and the bytes that keep it make one to four ranges, which its
// lanes then hold.
inline constexpr std::size_t states_in_a_check = 64;

template <table_set T, std::size_t first>
constexpr bool skipping_rows_hold()
{
    constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    constexpr std::size_t last =
        first + states_in_a_check < states ? first + states_in_a_check : states;
    for (std::size_t s = first; s < last; ++s) {
        if (!T::yy_dense.skips_runs.data()[s]) {
            continue;
        }
        const auto *const row = T::yy_dense.next.data()[s].data();
        std::array<std::uint8_t, 4> low{};
        std::array<std::uint8_t, 4> width{};
        std::size_t ranges = 0;
        bool in_range = false;
        for (std::size_t b = 0; b < 256; ++b) {
            require(row[b] == expected_next<T>(s, b),
                    "yy_dense.next holds the transition of each state on the class of each byte");
            const bool keeps = row[b] == s;
            if (keeps && !in_range && ranges++ < 4) {
                low[ranges - 1] = static_cast<std::uint8_t>(b);
            }
            if (keeps && ranges <= 4) {
                width[ranges - 1] = static_cast<std::uint8_t>(b - low[ranges - 1]);
            }
            in_range = keeps;
        }
        require(s >= 1 && s <= static_cast<std::size_t>(T::last_state) &&
                    entries<T>::base[s] != T::jam_base &&
                    first_action<T>(static_cast<int>(s)) != 0 && ranges >= 1 && ranges <= 4,
                "yy_dense.skips_runs: an accepting state that does not stop, kept by the bytes "
                "of one to four ranges");
        const auto &lanes = T::yy_dense.lanes.data()[T::yy_dense.lane_of.data()[s]];
        for (std::size_t r = 0; r < 4; ++r) {
            const std::size_t from = r < ranges ? r : 0;
            for (std::size_t lane = 0; lane < 16; ++lane) {
                require(lanes.low.data()[r].data()[lane] == low[from] &&
                            lanes.width.data()[r].data()[lane] == width[from],
                        "yy_dense.lanes holds the ranges of each skipping state in all 16 lanes");
            }
        }
    }
    return true;
}

// Each block of states as a constant of its own, so that each gets the compiler's whole budget.
template <table_set T, std::size_t first>
inline constexpr bool skipping_rows_of = skipping_rows_hold<T, first>();

template <table_set T>
constexpr bool every_skipping_row_holds()
{
    constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    return []<std::size_t... block>(std::index_sequence<block...>)
    {
        return (skipping_rows_of<T, block * states_in_a_check> && ...);
    }
    (std::make_index_sequence<(states + states_in_a_check - 1) / states_in_a_check>{});
}

// After the compressed tables' own checks, which establish the indices used here.
template <table_set T>
inline constexpr bool written_types_hold = written_members_have_their_types<T>();
template <table_set T>
inline constexpr bool
    written_states_of = written_types_hold<T> &&verify_table_set<T>() && written_states_hold<T>();
template <table_set T>
inline constexpr bool written_entries_of = written_states_of<T> &&written_owned_entries_hold<T>();
template <table_set T>
inline constexpr bool written_automaton_holds = written_entries_of<T> &&
every_skipping_row_holds<T>();

}  // namespace check

// The written automaton as the walk reads it: a copy of the set's yy_dense in static storage,
// made when compiled. The optimizer reads it as it reads an automaton filled at run time, not as
// a constant whose loads it may fold: gcc's string-length pass takes a byte copy of a constant
// object for such loads, tens of MiB for a few hundred states and seconds for thousands.
template <carries_dense_automaton T>
constinit inline std::remove_cv_t<decltype(T::yy_dense)> yy_written_automaton = T::yy_dense;

// The written automaton, with the members the token loop reads under the names of
// dense_automaton's, each a member of the one object yy_written_automaton.
template <carries_dense_automaton T>
struct written_automaton {
    static_assert(check::written_automaton_holds<T>);

    static constexpr const auto &next = yy_written_automaton<T>.next;
    static constexpr const auto &nul_next = yy_written_automaton<T>.nul_next;
    static constexpr const auto &stops = yy_written_automaton<T>.stops;
    static constexpr const auto &first_action = yy_written_automaton<T>.first_action;
    static constexpr const auto &one_byte_rule = yy_written_automaton<T>.one_byte_rule;
    static constexpr const auto &skips_runs = yy_written_automaton<T>.skips_runs;
    static constexpr const auto &leaves = yy_written_automaton<T>.leaves;

    // A skipping state's block operands, by state.
    struct lanes_by_state {
        const auto &operator[](std::size_t s) const
        {
            return yy_written_automaton<T>.lanes[yy_written_automaton<T>.lane_of[s]];
        }
    };
    static constexpr lanes_by_state lanes{};
};

template <carries_dense_automaton T>
inline constexpr written_automaton<T> written_automaton_of{};

}  // namespace tablescan

#endif
