// The scanner table-set format, the transition step that reads it, the checks every table set
// passes when it is compiled, and the dense automaton that the token loop walks.
//
// A table set is a type with these static constexpr members:
//
//   num_rules           n: rules 1 to n, rule n the catch-all rule; n + 1 is the end-of-buffer
//                       action, n + 2 + c the end-of-file action of start condition c
//   num_classes         byte classes 0 to num_classes - 1; class 0 is the byte 0 alone
//   last_state          the highest ordinary state; states 1 and 2 are the start states
//   jam_state           last_state + 1: the automaton has no way on
//   jam_base            yy_base[jam_state]; the walk stops on entering a state carrying it
//   template_threshold  last_state + 2: the lowest template state, reached only by default chains
//   nul_class           the class a real NUL byte is given when a scan goes on past it
//   yy_ec, yy_meta, yy_rule_can_match_eol                       std::array<int32_t, ...>
//   yy_base, yy_def, yy_nxt, yy_chk, yy_accept, yy_acclist     std::array<int16_t, ...>
//
// The compressed tables are the source and the interface; the token loop walks a dense
// state x byte table expanded from them at compile time, which gives the same transitions
// without following default chains on every byte.
#ifndef TABLESCAN_TABLE_SET_HPP
#define TABLESCAN_TABLE_SET_HPP

// Both C++ headers, this one and token_loop.hpp (which includes it before any C++20 of its own),
// need C++20. Without it the compilation stops here with one message instead of a page of errors
// about concepts: a missing header is fatal where #error is not.
#if !defined(__cplusplus) || __cplusplus < 202002L
#error                                                                                             \
    "tablescan/table_set.hpp and tablescan/token_loop.hpp need C++20: compile with -std=c++20 or later (C code includes tablescan/scanner.h and tablescan/buffer.h only)"
#include <tablescan/compile-with-c++20>
#endif

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tablescan {

// clang-format off
template <class T>
concept table_set = requires {
    { T::num_rules } -> std::convertible_to<int>;
    { T::num_classes } -> std::convertible_to<int>;
    { T::last_state } -> std::convertible_to<int>;
    { T::jam_state } -> std::convertible_to<int>;
    { T::jam_base } -> std::convertible_to<int>;
    { T::template_threshold } -> std::convertible_to<int>;
    { T::nul_class } -> std::convertible_to<int>;
    T::yy_ec.size();
    T::yy_meta.size();
    T::yy_base.size();
    T::yy_def.size();
    T::yy_nxt.size();
    T::yy_chk.size();
    T::yy_accept.size();
    T::yy_acclist.size();
    T::yy_rule_can_match_eol.size();
};
// clang-format on

// Builds yy_ec from a 16 x 16 grid written row by row (row = high nibble, column = low nibble).
constexpr std::array<int32_t, 256> class_grid(const int32_t (&grid)[256])
{
    std::array<int32_t, 256> classes{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        classes[byte] = grid[byte];
    }
    return classes;
}

// The transition step: from state s on class c, the next state. Follows the default chain while
// s owns no entry for c; moving onto a template state replaces c by its meta class.
template <table_set T>
constexpr int transition(int s, int c)
{
    for (;;) {
        const int i = T::yy_base[static_cast<std::size_t>(s)] + c;
        if (T::yy_chk[static_cast<std::size_t>(i)] == s) {
            return T::yy_nxt[static_cast<std::size_t>(i)];
        }
        s = T::yy_def[static_cast<std::size_t>(s)];
        if (s >= T::template_threshold) {
            c = T::yy_meta[static_cast<std::size_t>(c)];
        }
    }
}

// The first action number of state s's accept list, or 0 when the list is empty.
template <table_set T>
constexpr int first_action(int s)
{
    const int lp = T::yy_accept[static_cast<std::size_t>(s)];
    const int end = T::yy_accept[static_cast<std::size_t>(s) + 1];
    return lp != 0 && lp < end ? T::yy_acclist[static_cast<std::size_t>(lp)] : 0;
}

namespace check {

// Not constexpr: a failing check calls it, and the compiler reports the call and its reason.
inline void table_set_is_broken(const char *) {}

constexpr bool require(bool holds, const char *reason)
{
    if (!holds) {
        table_set_is_broken(reason);
    }
    return holds;
}

template <table_set T>
constexpr int highest_state()
{
    return static_cast<int>(T::yy_base.size()) - 1;
}

// The transition step with every index checked and the chain length bounded, so that a broken
// table set fails to compile instead of reading out of range or looping.
template <table_set T>
constexpr int checked_transition(int s, int c)
{
    const int highest = highest_state<T>();
    for (int steps = 0; steps <= highest + 1; ++steps) {
        require(s >= 0 && s <= highest, "a default chain leads outside the states");
        require(c >= 0 && c < T::num_classes, "a meta class is not below the number of classes");
        const int i = T::yy_base[static_cast<std::size_t>(s)] + c;
        require(i >= 0 && static_cast<std::size_t>(i) < T::yy_chk.size(),
                "yy_base + class lies outside yy_nxt and yy_chk");
        if (T::yy_chk[static_cast<std::size_t>(i)] == s) {
            const int next = T::yy_nxt[static_cast<std::size_t>(i)];
            require(next >= 1 && next <= T::jam_state,
                    "a transition leads outside the ordinary states and the jam state");
            return next;
        }
        s = T::yy_def[static_cast<std::size_t>(s)];
        if (s >= T::template_threshold) {
            c = T::yy_meta[static_cast<std::size_t>(c)];
        }
    }
    require(false, "a default chain does not end");
    return 0;
}

template <table_set T>
constexpr bool lengths_and_parameters()
{
    require(T::num_rules >= 1, "there must be at least the catch-all rule");
    require(T::num_classes >= 2 && T::num_classes <= 256, "classes must number 2 to 256");
    require(T::last_state >= 2, "states 1 and 2 are the start states");
    require(T::jam_state == T::last_state + 1, "the jam state follows the last state");
    require(T::template_threshold == T::last_state + 2,
            "the template threshold is the last state + 2");
    require(T::nul_class >= 1 && T::nul_class < T::num_classes,
            "the NUL class is a class of 1 or more");
    require(T::yy_ec.size() == 256, "yy_ec has 256 entries");
    require(T::yy_meta.size() == static_cast<std::size_t>(T::num_classes),
            "yy_meta has one entry per class");
    require(T::yy_base.size() >= static_cast<std::size_t>(T::template_threshold),
            "yy_base covers every state up to the highest template state");
    require(T::yy_def.size() == T::yy_base.size(), "yy_def is as long as yy_base");
    int highest_base = 0;
    for (std::size_t s = 0; s < T::yy_base.size(); ++s) {
        require(T::yy_base[s] >= 0, "yy_base entries are not negative");
        highest_base = T::yy_base[s] > highest_base ? T::yy_base[s] : highest_base;
    }
    require(T::yy_nxt.size() == static_cast<std::size_t>(highest_base + T::num_classes),
            "yy_nxt has the highest yy_base value + the number of classes entries");
    require(T::yy_chk.size() == T::yy_nxt.size(), "yy_chk is as long as yy_nxt");
    require(T::jam_base == T::yy_base[static_cast<std::size_t>(T::jam_state)],
            "the jam base is the jam state's yy_base entry");
    require(T::yy_accept.size() == static_cast<std::size_t>(T::jam_state + 2),
            "yy_accept has an entry per state to the jam state, and the closing entry");
    require(T::yy_acclist.size() >= 1, "yy_acclist has its placeholder entry 0");
    require(T::yy_rule_can_match_eol.size() == static_cast<std::size_t>(T::num_rules + 1),
            "yy_rule_can_match_eol has an entry per rule, and the placeholder");
    require(T::yy_def[static_cast<std::size_t>(T::jam_state)] == 0,
            "no chain goes on from the jam state");
    return true;
}

template <table_set T>
constexpr bool classes_in_range()
{
    require(T::yy_ec[0] == 0, "class 0 belongs to the byte 0");
    for (std::size_t byte = 1; byte < 256; ++byte) {
        require(T::yy_ec[byte] >= 1 && T::yy_ec[byte] < T::num_classes,
                "every byte but 0 has a class of 1 or more, below the number of classes");
    }
    require(T::yy_meta[0] == 0, "meta class entry 0 is 0");
    for (std::size_t c = 0; c < T::yy_meta.size(); ++c) {
        require(T::yy_meta[c] >= 0 && T::yy_meta[c] < T::num_classes,
                "every meta class is below the number of classes");
    }
    for (std::size_t s = 0; s < T::yy_def.size(); ++s) {
        require(T::yy_def[s] >= 0 && T::yy_def[s] <= highest_state<T>(), "yy_def names a state");
    }
    return true;
}

template <table_set T>
constexpr bool accept_lists()
{
    const auto list_end = static_cast<int>(T::yy_acclist.size());
    for (std::size_t s = 0; s < T::yy_accept.size(); ++s) {
        require(T::yy_accept[s] >= 0 && T::yy_accept[s] <= list_end,
                "every accept-list position lies inside yy_acclist");
    }
    for (int s = 1; s <= T::jam_state; ++s) {
        const int lp = T::yy_accept[static_cast<std::size_t>(s)];
        const int end = T::yy_accept[static_cast<std::size_t>(s) + 1];
        if (lp == 0 || lp >= end) {
            continue;
        }
        for (int i = lp; i < end; ++i) {
            const int action = T::yy_acclist[static_cast<std::size_t>(i)];
            require(action >= 1 && action <= T::num_rules + 1,
                    "accept lists hold rule numbers and the end-of-buffer action");
            require(i == lp || action > T::yy_acclist[static_cast<std::size_t>(i) - 1],
                    "each accept list holds its action numbers in increasing order");
        }
    }
    require(first_action<T>(T::jam_state) == 0, "the jam state accepts nothing");
    return true;
}

template <table_set T>
constexpr bool jam_state_owns_every_class()
{
    const auto jam = static_cast<std::size_t>(T::jam_state);
    for (int c = 0; c < T::num_classes; ++c) {
        const auto i = static_cast<std::size_t>(T::yy_base[jam] + c);
        require(i < T::yy_chk.size() && T::yy_chk[i] == T::jam_state,
                "the jam state owns the entry of every class");
    }
    return true;
}

// Indices of every row entry and termination of every chain, for every state and class.
template <table_set T>
constexpr bool transitions_well_formed()
{
    for (int s = 1; s <= highest_state<T>(); ++s) {
        for (int c = 0; c < T::num_classes; ++c) {
            checked_transition<T>(s, c);
        }
    }
    return true;
}

template <table_set T>
constexpr bool one_end_of_buffer_state()
{
    const int eob_action = T::num_rules + 1;
    int eob_state = 0;
    for (int s = 1; s <= T::jam_state; ++s) {
        const int lp = T::yy_accept[static_cast<std::size_t>(s)];
        const int end = T::yy_accept[static_cast<std::size_t>(s) + 1];
        for (int i = lp; lp != 0 && i < end; ++i) {
            if (T::yy_acclist[static_cast<std::size_t>(i)] == eob_action) {
                require(eob_state == 0, "exactly one state accepts the end-of-buffer action");
                eob_state = s;
            }
        }
    }
    require(eob_state != 0, "exactly one state accepts the end-of-buffer action");
    for (int s = 1; s <= T::last_state; ++s) {
        if (s != eob_state) {
            require(checked_transition<T>(s, 0) == eob_state,
                    "class 0 leads from every ordinary state to the end-of-buffer state");
        }
    }
    for (int c = 0; c < T::num_classes; ++c) {
        require(checked_transition<T>(eob_state, c) == T::jam_state,
                "every class leads from the end-of-buffer state to the jam state");
    }
    return true;
}

template <table_set T>
constexpr bool start_state_always_accepts()
{
    for (int c = 0; c < T::num_classes; ++c) {
        require(first_action<T>(checked_transition<T>(1, c)) != 0,
                "every class leads from the start state to an accepting state");
    }
    return true;
}

template <table_set T>
constexpr bool stopping_states_accept()
{
    for (int s = 1; s <= T::last_state; ++s) {
        if (T::yy_base[static_cast<std::size_t>(s)] == T::jam_base) {
            require(first_action<T>(s) != 0, "every state carrying the jam base accepts a rule");
        }
    }
    return true;
}

}  // namespace check

// Every property the token loop relies on without testing it at run time.
template <table_set T>
consteval bool verify_table_set()
{
    return check::lengths_and_parameters<T>() && check::classes_in_range<T>() &&
           check::accept_lists<T>() && check::jam_state_owns_every_class<T>() &&
           check::transitions_well_formed<T>() && check::one_end_of_buffer_state<T>() &&
           check::start_state_always_accepts<T>() && check::stopping_states_accept<T>();
}

// The table set expanded into a dense state x byte table, for states 0 to the jam state.
template <table_set T>
struct dense_automaton {
    static constexpr std::size_t states = static_cast<std::size_t>(T::jam_state) + 1;
    using state_type = std::conditional_t<(states <= 256), std::uint8_t, std::uint16_t>;

    std::array<std::array<state_type, 256>, states> next{};  // by byte; the byte 0 takes class 0
    std::array<state_type, states> nul_next{};               // on the NUL class
    std::array<bool, states> stops{};                        // carries the jam base
    std::array<std::int16_t, states> first_action{};         // 0: empty accept list
    std::array<bool, states> one_byte_rule{};                // stops, and accepts a rule first

    // Self-loops worth skipping: an accepting state that every byte of up to four byte ranges
    // keeps. The walk steps over a run of such bytes as one block and pushes the state once;
    // the fall-back stops at that entry anyway, since the state accepts.
    struct byte_ranges {
        int count = 0;
        // First byte of each range, and last byte minus first.
        std::array<std::uint8_t, 4> low{};
        std::array<std::uint8_t, 4> width{};
    };
    std::array<bool, states> skips_runs{};
    std::array<byte_ranges, states> run_bytes{};

    // The walk's table: for state s and byte b, entry s * 256 + b holds the byte offset of the
    // next state's row in this table (next * 512), plus 1 when the walk must leave its inner
    // loop there: the next state stops the walk or skips runs. Adding that offset to the address
    // of the next byte's column needs no multiplication on the walk's chain of dependent loads.
    static constexpr bool has_walk_table = states <= 128;
    std::array<std::uint16_t, has_walk_table ? states * 256 : 1> walk_table{};
};

// The bytes that keep state s, as ranges; a count of 0 when they make none or more than four.
template <table_set T>
constexpr typename dense_automaton<T>::byte_ranges self_loop_ranges(const dense_automaton<T> &a,
                                                                    std::size_t s)
{
    typename dense_automaton<T>::byte_ranges ranges{};
    std::size_t byte = 0;
    while (byte < 256) {
        if (a.next[s][byte] != s) {
            ++byte;
            continue;
        }
        std::size_t last = byte;
        while (last + 1 < 256 && a.next[s][last + 1] == s) {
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

template <table_set T>
consteval dense_automaton<T> expand()
{
    using state_type = typename dense_automaton<T>::state_type;
    dense_automaton<T> a{};
    for (std::size_t s = 0; s < a.states; ++s) {
        // State 0 does not exist; its row leads to the jam state so that nothing reads past it.
        const bool real = s != 0;
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const int to = real ? transition<T>(static_cast<int>(s), T::yy_ec[byte]) : T::jam_state;
            a.next[s][byte] = static_cast<state_type>(to);
        }
        a.nul_next[s] = static_cast<state_type>(
            real ? transition<T>(static_cast<int>(s), T::nul_class) : T::jam_state);
        a.stops[s] = T::yy_base[s] == T::jam_base;
        a.first_action[s] = static_cast<std::int16_t>(first_action<T>(static_cast<int>(s)));
        a.one_byte_rule[s] =
            a.stops[s] && a.first_action[s] >= 1 && a.first_action[s] <= T::num_rules;
    }
    for (std::size_t s = 1; s <= static_cast<std::size_t>(T::last_state); ++s) {
        a.run_bytes[s] = self_loop_ranges<T>(a, s);
        a.skips_runs[s] = !a.stops[s] && a.first_action[s] != 0 && a.run_bytes[s].count != 0;
    }
    if constexpr (dense_automaton<T>::has_walk_table) {
        for (std::size_t s = 0; s < a.states; ++s) {
            for (std::size_t byte = 0; byte < 256; ++byte) {
                const std::size_t to = a.next[s][byte];
                const bool leave = a.stops[to] || a.skips_runs[to];
                a.walk_table[s * 256 + byte] =
                    static_cast<std::uint16_t>(to * 512 + (leave ? 1 : 0));
            }
        }
    }
    return a;
}

template <table_set T>
inline constexpr dense_automaton<T> automaton_of = expand<T>();

}  // namespace tablescan

#endif
