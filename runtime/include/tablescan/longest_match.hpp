// The longest match at a position of a table set's rules, however long: for a caller that takes
// a token the token loop gives up on (one over the token text's limit or the state stack), or
// that asks what the rules would match at a place, without a scan.
#ifndef TABLESCAN_LONGEST_MATCH_HPP
#define TABLESCAN_LONGEST_MATCH_HPP

#include <cstddef>
#include <utility>

#include "dense_automaton.hpp"
#include "table_set.hpp"

namespace tablescan {

// The longest match of T's rules at start, in the bytes before end, from start state 1: walks
// from state to state until one that carries the jam base, or end, remembering the last state
// that accepts, as the token loop's walk without its state stack does. Returns the match's length
// and the first action of that state's accept list, or {0, 0} when no prefix matches. A 0 byte
// is a real NUL here (its class), not a sentinel. One lookup a byte in the dense automaton; a
// build with TABLESCAN_REFERENCE_LOOP makes the transition step on the compressed tables, the
// plain algorithm, so that tests of such a build check one against the other.
template <table_set T>
std::pair<std::size_t, int> longest_match(const char *start, const char *end)
{
    std::pair<std::size_t, int> match{0, 0};
#if defined(TABLESCAN_REFERENCE_LOOP)
    int state = 1;
    for (const char *p = start; p < end;) {
        const auto byte = static_cast<unsigned char>(*p++);
        state = transition<T>(state, byte == 0 ? T::nul_class : T::yy_ec[byte]);
        if (const int action = first_action<T>(state); action != 0) {
            match = {static_cast<std::size_t>(p - start), action};
        }
        if (T::yy_base[static_cast<std::size_t>(state)] == T::jam_base) {
            break;
        }
    }
#else
    prepare_automaton<T>();
    const auto &a = automaton<T>();
    std::size_t state = 1;
    for (const char *p = start; p < end;) {
        const auto byte = static_cast<unsigned char>(*p++);
        state = byte == 0 ? a.nul_next[state] : a.next[state][byte];
        if (a.first_action[state] != 0) {
            match = {static_cast<std::size_t>(p - start), a.first_action[state]};
        }
        if (a.stops[state]) {
            break;
        }
    }
#endif
    return match;
}

}  // namespace tablescan

#endif
