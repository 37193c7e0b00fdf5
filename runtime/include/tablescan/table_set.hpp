// The scanner table-set format, the transition step that reads it, and the checks every table
// set passes when it is compiled.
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
// state x byte table expanded from them (dense_automaton.hpp), which gives the same transitions
// without following default chains on every byte.
#ifndef TABLESCAN_TABLE_SET_HPP
#define TABLESCAN_TABLE_SET_HPP

// The C++ headers, this one and token_loop.hpp with the headers it includes (each of which
// includes this one before any C++20 of its own), need C++20. Without it the compilation stops here
// with one message instead of a page of errors about concepts: a missing header is fatal where
// #error is not.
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

// The tables as plain pointers. Compile-time work indexes them this way: a built-in subscript
// costs the compilers' constexpr evaluators far fewer steps than std::array's operator[], and
// is still checked against the array's bounds.
template <table_set T>
struct entries {
    static constexpr const auto *ec = T::yy_ec.data();
    static constexpr const auto *meta = T::yy_meta.data();
    static constexpr const auto *base = T::yy_base.data();
    static constexpr const auto *def = T::yy_def.data();
    static constexpr const auto *nxt = T::yy_nxt.data();
    static constexpr const auto *chk = T::yy_chk.data();
    static constexpr const auto *accept = T::yy_accept.data();
    static constexpr const auto *acclist = T::yy_acclist.data();
};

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
        const int i = entries<T>::base[static_cast<std::size_t>(s)] + c;
        if (entries<T>::chk[static_cast<std::size_t>(i)] == s) {
            return entries<T>::nxt[static_cast<std::size_t>(i)];
        }
        s = entries<T>::def[static_cast<std::size_t>(s)];
        if (s >= T::template_threshold) {
            c = entries<T>::meta[static_cast<std::size_t>(c)];
        }
    }
}

// The first action number of state s's accept list, or 0 when the list is empty.
template <table_set T>
constexpr int first_action(int s)
{
    const int lp = entries<T>::accept[static_cast<std::size_t>(s)];
    const int end = entries<T>::accept[static_cast<std::size_t>(s) + 1];
    return lp != 0 && lp < end ? entries<T>::acclist[static_cast<std::size_t>(lp)] : 0;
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

// Whether state s owns entry i of yy_nxt: the entry lies in its row and names it as owner.
template <table_set T>
constexpr bool owns(int s, std::size_t i)
{
    const auto base = static_cast<std::size_t>(entries<T>::base[static_cast<std::size_t>(s)]);
    return i >= base && i < base + static_cast<std::size_t>(T::num_classes) &&
           entries<T>::chk[i] == s;
}

// The number of classes each state owns an entry for. A state that owns them all ends every
// default chain that reaches it.
template <table_set T>
constexpr std::array<int, T::yy_base.size()> owned_entries()
{
    std::array<int, T::yy_base.size()> owned{};
    for (std::size_t i = 0; i < T::yy_chk.size(); ++i) {
        const int s = entries<T>::chk[i];
        if (s >= 1 && s <= highest_state<T>() && owns<T>(s, i)) {
            ++owned[static_cast<std::size_t>(s)];
        }
    }
    return owned;
}

template <table_set T>
inline constexpr std::array<int, T::yy_base.size()> owned_entries_of = owned_entries<T>();

// The number of states a default chain from s passes before the state that owns every class.
template <table_set T>
constexpr int chain_length(int s)
{
    constexpr const auto &owned = owned_entries_of<T>;
    int length = 0;
    while (owned[static_cast<std::size_t>(s)] != T::num_classes) {
        s = entries<T>::def[static_cast<std::size_t>(s)];
        ++length;
    }
    return length;
}

// The checks below cost time linear in the tables' size, each evaluated as a constant of its
// own, so that even a table set as large as 16-bit entries allow fits gcc's and clang's default
// constexpr limits. The checks of whole rows follow the default chains of two states for every
// class; that work is bounded before it starts.
inline constexpr int row_check_budget = 1 << 16;

template <table_set T>
constexpr bool lengths_and_parameters()
{
    require(T::yy_base.size() <= 32768 && T::yy_acclist.size() <= 32768,
            "states and accept-list entries number at most 32768, as 16-bit entries allow");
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
        require(entries<T>::base[s] >= 0, "yy_base entries are not negative");
        highest_base = entries<T>::base[s] > highest_base ? entries<T>::base[s] : highest_base;
    }
    require(T::yy_nxt.size() == static_cast<std::size_t>(highest_base + T::num_classes),
            "yy_nxt has the highest yy_base value + the number of classes entries");
    require(T::yy_chk.size() == T::yy_nxt.size(), "yy_chk is as long as yy_nxt");
    require(T::jam_base == entries<T>::base[static_cast<std::size_t>(T::jam_state)],
            "the jam base is the jam state's yy_base entry");
    require(T::yy_accept.size() == static_cast<std::size_t>(T::jam_state + 2),
            "yy_accept has an entry per state to the jam state, and the closing entry");
    require(T::yy_acclist.size() >= 1, "yy_acclist has its placeholder entry 0");
    require(T::yy_rule_can_match_eol.size() == static_cast<std::size_t>(T::num_rules + 1),
            "yy_rule_can_match_eol has an entry per rule, and the placeholder");
    require(entries<T>::def[static_cast<std::size_t>(T::jam_state)] == 0,
            "no chain goes on from the jam state");
    return true;
}

template <table_set T>
constexpr bool classes_in_range()
{
    require(entries<T>::ec[0] == 0, "class 0 belongs to the byte 0");
    for (std::size_t byte = 1; byte < 256; ++byte) {
        require(entries<T>::ec[byte] >= 1 && entries<T>::ec[byte] < T::num_classes,
                "every byte but 0 has a class of 1 or more, below the number of classes");
    }
    require(entries<T>::meta[0] == 0, "meta class entry 0 is 0");
    for (std::size_t c = 0; c < T::yy_meta.size(); ++c) {
        require(entries<T>::meta[c] >= 0 && entries<T>::meta[c] < T::num_classes,
                "every meta class is below the number of classes");
    }
    for (std::size_t s = 0; s < T::yy_def.size(); ++s) {
        require(entries<T>::def[s] >= 0 && entries<T>::def[s] <= highest_state<T>(),
                "yy_def names a state");
    }
    return true;
}

template <table_set T>
constexpr bool accept_lists()
{
    const auto list_end = static_cast<int>(T::yy_acclist.size());
    for (std::size_t s = 0; s < T::yy_accept.size(); ++s) {
        require(entries<T>::accept[s] >= 0 && entries<T>::accept[s] <= list_end,
                "every accept-list position lies inside yy_acclist");
    }
    for (int s = 1; s <= T::jam_state; ++s) {
        const int lp = entries<T>::accept[static_cast<std::size_t>(s)];
        const int end = entries<T>::accept[static_cast<std::size_t>(s) + 1];
        if (lp == 0 || lp >= end) {
            continue;
        }
        for (int i = lp; i < end; ++i) {
            const int action = entries<T>::acclist[static_cast<std::size_t>(i)];
            require(action >= 1 && action <= T::num_rules + 1,
                    "accept lists hold rule numbers and the end-of-buffer action");
            require(i == lp || action > entries<T>::acclist[static_cast<std::size_t>(i) - 1],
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
        const auto i = static_cast<std::size_t>(entries<T>::base[jam] + c);
        require(i < T::yy_chk.size() && entries<T>::chk[i] == T::jam_state,
                "the jam state owns the entry of every class");
    }
    return true;
}

// Every entry a state owns leads to an ordinary state or the jam state. With the lengths above,
// every row index yy_base + class lies inside yy_nxt and yy_chk.
template <table_set T>
constexpr bool owned_entries_lead_to_states()
{
    for (std::size_t i = 0; i < T::yy_chk.size(); ++i) {
        const int s = entries<T>::chk[i];
        if (s >= 1 && s <= highest_state<T>() && owns<T>(s, i)) {
            require(entries<T>::nxt[i] >= 1 && entries<T>::nxt[i] <= T::jam_state,
                    "a transition leads outside the ordinary states and the jam state");
        }
    }
    return true;
}

// Whether each step of every default chain leads to a lower state or to a state that owns every
// class: then every chain ends, and facts about chains can be worked out in one pass in state
// order. The rule compiler's tables are so; hand-written ones need not be.
template <table_set T>
constexpr bool chains_descend()
{
    const auto *const owned = owned_entries_of<T>.data();
    const auto *const def = entries<T>::def;
    for (int s = 1; s <= highest_state<T>(); ++s) {
        const int d = def[s];
        if (owned[s] != T::num_classes && (d == 0 || (d > s && owned[d] != T::num_classes))) {
            return false;
        }
    }
    return true;
}

template <table_set T>
inline constexpr bool chains_descend_of = chains_descend<T>();

// Every default chain reaches a state that owns every class (the jam state, at the latest), so
// that the transition step ends for every state and class. Each state is followed once.
template <table_set T>
constexpr bool default_chains_end()
{
    if (chains_descend_of<T>) {
        return true;  // one look at each state was the whole check
    }
    constexpr const auto &owned = owned_entries_of<T>;
    enum : std::uint8_t { unknown, on_the_path, ends };
    std::array<std::uint8_t, T::yy_base.size()> mark{};
    for (int first = 1; first <= highest_state<T>(); ++first) {
        int s = first;
        while (mark[static_cast<std::size_t>(s)] == unknown &&
               owned[static_cast<std::size_t>(s)] != T::num_classes) {
            mark[static_cast<std::size_t>(s)] = on_the_path;
            s = entries<T>::def[static_cast<std::size_t>(s)];
            require(s != 0, "a default chain leads outside the states");
        }
        require(mark[static_cast<std::size_t>(s)] != on_the_path, "a default chain does not end");
        for (s = first; mark[static_cast<std::size_t>(s)] != ends;
             s = entries<T>::def[static_cast<std::size_t>(s)]) {
            mark[static_cast<std::size_t>(s)] = ends;
            if (owned[static_cast<std::size_t>(s)] == T::num_classes) {
                break;
            }
        }
    }
    return true;
}

// The state whose accept list holds the end-of-buffer action, or 0 when none does; more than
// one fails the check.
template <table_set T>
constexpr int end_of_buffer_state()
{
    const int eob_action = T::num_rules + 1;
    int eob_state = 0;
    for (int s = 1; s <= T::jam_state; ++s) {
        const int lp = entries<T>::accept[static_cast<std::size_t>(s)];
        const int end = entries<T>::accept[static_cast<std::size_t>(s) + 1];
        for (int i = lp; lp != 0 && i < end; ++i) {
            if (entries<T>::acclist[static_cast<std::size_t>(i)] == eob_action) {
                require(eob_state == 0, "exactly one state accepts the end-of-buffer action");
                eob_state = s;
            }
        }
    }
    return eob_state;
}

// Class 0 leads from every ordinary state but the end-of-buffer state to the end-of-buffer
// state. Class 0 keeps its number on template states (yy_meta[0] is 0), so each state's
// transition on it is that of the first state of its chain that owns the entry: worked out
// once per state, from the end of each chain back.
template <table_set T>
inline constexpr int end_of_buffer_state_of = end_of_buffer_state<T>();

template <table_set T>
constexpr bool class_0_leads_to_end_of_buffer()
{
    const int eob_state = end_of_buffer_state_of<T>;
    require(eob_state != 0, "exactly one state accepts the end-of-buffer action");
    if (chains_descend_of<T>) {
        // Each state's transition on class 0 is its own entry's, or that of its default state,
        // which is lower and so already known, or owns every class.
        const auto *const base = entries<T>::base;
        const auto *const def = entries<T>::def;
        const auto *const chk = entries<T>::chk;
        const auto *const nxt = entries<T>::nxt;
        std::array<int, T::yy_base.size()> on_0_of{};
        int *const on_0 = on_0_of.data();
        for (int s = 1; s <= T::last_state; ++s) {
            const int d = def[s];
            on_0[s] = chk[base[s]] == s ? nxt[base[s]] : (d < s ? on_0[d] : nxt[base[d]]);
            if (s != eob_state && on_0[s] != eob_state) {
                return require(
                    false, "class 0 leads from every ordinary state to the end-of-buffer state");
            }
        }
        return true;
    }
    std::array<int, T::yy_base.size()> on_0{};  // 0: not worked out yet
    std::array<int, T::yy_base.size()> path{};
    for (int first = 1; first <= T::last_state; ++first) {
        std::size_t length = 0;
        int s = first;
        while (
            on_0[static_cast<std::size_t>(s)] == 0 &&
            !owns<T>(s, static_cast<std::size_t>(entries<T>::base[static_cast<std::size_t>(s)]))) {
            path[length++] = s;
            s = entries<T>::def[static_cast<std::size_t>(s)];
        }
        const int next = on_0[static_cast<std::size_t>(s)] != 0
                             ? on_0[static_cast<std::size_t>(s)]
                             : entries<T>::nxt[static_cast<std::size_t>(
                                   entries<T>::base[static_cast<std::size_t>(s)])];
        on_0[static_cast<std::size_t>(s)] = next;
        while (length > 0) {
            on_0[static_cast<std::size_t>(path[--length])] = next;
        }
        if (first != eob_state) {
            require(next == eob_state,
                    "class 0 leads from every ordinary state to the end-of-buffer state");
        }
    }
    return true;
}

// Checks the transition of state s on every class with pred, following its default chain.
template <table_set T, class Pred>
constexpr bool whole_row(int s, Pred pred, const char *reason)
{
    require(T::num_classes * (chain_length<T>(s) + 1) <= row_check_budget,
            "the default chain of the start state or the end-of-buffer state is too long to "
            "check when compiled: give that state more entries of its own");
    for (int c = 0; c < T::num_classes; ++c) {
        require(pred(transition<T>(s, c)), reason);
    }
    return true;
}

template <table_set T>
constexpr bool end_of_buffer_state_leads_to_jam()
{
    return whole_row<T>(
        end_of_buffer_state<T>(), [](int next) { return next == T::jam_state; },
        "every class leads from the end-of-buffer state to the jam state");
}

template <table_set T>
constexpr bool start_state_always_accepts()
{
    return whole_row<T>(
        1, [](int next) { return first_action<T>(next) != 0; },
        "every class leads from the start state to an accepting state");
}

template <table_set T>
constexpr bool stopping_states_accept()
{
    for (int s = 1; s <= T::last_state; ++s) {
        if (entries<T>::base[static_cast<std::size_t>(s)] == T::jam_base) {
            require(first_action<T>(s) != 0, "every state carrying the jam base accepts a rule");
        }
    }
    return true;
}

// Each check as a constant of its own: each gets the compiler's whole budget. A check runs only
// when those before it, which establish the indices it uses, hold.
template <table_set T>
inline constexpr bool lengths_hold = lengths_and_parameters<T>();
template <table_set T>
inline constexpr bool classes_hold = lengths_hold<T> &&classes_in_range<T>();
template <table_set T>
inline constexpr bool accept_lists_hold = classes_hold<T> &&accept_lists<T>();
template <table_set T>
inline constexpr bool jam_row_holds = accept_lists_hold<T> &&jam_state_owns_every_class<T>();
template <table_set T>
inline constexpr bool entries_hold = jam_row_holds<T> &&owned_entries_lead_to_states<T>();
template <table_set T>
inline constexpr bool chains_hold = entries_hold<T> &&default_chains_end<T>();
template <table_set T>
inline constexpr bool class_0_holds = chains_hold<T> &&class_0_leads_to_end_of_buffer<T>();
template <table_set T>
inline constexpr bool end_of_buffer_row_holds = class_0_holds<T> &&
end_of_buffer_state_leads_to_jam<T>();
template <table_set T>
inline constexpr bool start_row_holds = end_of_buffer_row_holds<T> &&
start_state_always_accepts<T>();
template <table_set T>
inline constexpr bool stopping_states_hold = start_row_holds<T> &&stopping_states_accept<T>();

}  // namespace check

// Every property the token loop relies on without testing it at run time.
template <table_set T>
consteval bool verify_table_set()
{
    return check::stopping_states_hold<T>;
}

}  // namespace tablescan

#endif
