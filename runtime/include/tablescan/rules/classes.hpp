// The classes pass: the minimal automaton in the runtime's numbering. Its columns become the
// byte classes, numbered by their lowest byte from 1 up, except that a class of the byte 0
// alone, which is then the NUL class, comes last. Its states become the pairs of start states,
// 1 + 2c and 2 + 2c for condition c (the second a copy of the first unless some rule matches
// only at a line start), the end-of-buffer state after them, then the others in order of first
// reach, the jam state last; the result is the full state x class table.
#ifndef TABLESCAN_RULES_CLASSES_HPP
#define TABLESCAN_RULES_CLASSES_HPP

#include <cstddef>
#include <cstdint>

#include "dynamic_array.hpp"
#include "minimise.hpp"
#include "simplify.hpp"

namespace tablescan::rules {

inline constexpr int max_table_entry = 32767;

struct class_table {
    int num_rules = 0;         // the catch-all rule included
    int num_conditions = 1;    // the initial one included
    bool line_starts = false;  // the second start state of each pair is for line starts
    int num_classes = 0;
    int nul_class = 0;
    int last_state = 0;
    int jam_state = 0;
    dynamic_array<std::int32_t> yy_ec;  // the class of each byte value
    dynamic_array<int> full;            // (jam_state + 1) x num_classes next states, row 0 unused
    dynamic_array<char> stops;          // by state: no byte leads on from it
    dynamic_array<int> winner;          // by state: the rule it accepts, or 0
    bool too_many_classes = false;      // over 256: nothing else filled in
    bool too_many_states = false;       // state numbers past max_table_entry: nothing else
};

constexpr class_table build_classes(const minimal_automaton &m, const rule_list &list,
                                    int num_rules)
{
    const block_automaton &dfa = m.dfa;
    class_table t;
    dynamic_array<int> class_of(static_cast<std::size_t>(dfa.blocks), 0);
    dynamic_array<int> column_of_class{-1};
    auto number = [&](int byte) {
        const auto k = static_cast<std::size_t>(m.column_of_block[static_cast<std::size_t>(
            list.block_of[static_cast<std::size_t>(byte)])]);
        if (class_of[k] == 0) {
            class_of[k] = static_cast<int>(column_of_class.size());
            column_of_class.push_back(static_cast<int>(k));
        }
        return class_of[k];
    };
    t.yy_ec.assign(256, 0);
    for (int b = 1; b < 256; ++b) {
        t.yy_ec[static_cast<std::size_t>(b)] = number(b);
    }
    t.nul_class = number(0);
    t.num_classes = static_cast<int>(column_of_class.size());
    if (t.num_classes > 256) {
        t.too_many_classes = true;
        return t;
    }

    const int pairs = list.conditions;
    const int eob = 2 * pairs + 1;
    t.num_rules = num_rules;
    t.num_conditions = pairs;
    t.line_starts = list.line_starts;
    t.last_state = dfa.states - dfa.starts + eob;
    t.jam_state = t.last_state + 1;
    if (t.jam_state + 1 > max_table_entry) {  // the template threshold, one past the jam state
        t.too_many_states = true;
        return t;
    }
    const int jam = t.jam_state;
    const auto classes = static_cast<std::size_t>(t.num_classes);
    auto state_of = [&](int s) {
        if (s < 0) {
            return jam;
        }
        if (s < dfa.starts) {
            return list.line_starts ? s + 1 : 2 * s + 1;
        }
        return s - dfa.starts + eob + 1;
    };
    t.full.assign((static_cast<std::size_t>(jam) + 1) * classes, jam);
    t.stops.assign(static_cast<std::size_t>(jam) + 1, false);
    t.winner.assign(static_cast<std::size_t>(jam) + 1, 0);
    // The runtime's number of each state, and the jam state for the dead one (at -1), looked up
    // in the loop over every entry, which at compile time pays for each call.
    dynamic_array<int> number_v(static_cast<std::size_t>(dfa.states) + 1, 0);
    int *number_of = number_v.data() + 1;
    for (int s = -1; s < dfa.states; ++s) {
        number_of[s] = state_of(s);
    }
    int *full = t.full.data();
    const int *column = column_of_class.data();
    const auto columns = static_cast<std::size_t>(dfa.blocks);
    for (int s = 0; s < dfa.states; ++s) {
        const int to = number_of[s];
        int *out = full + static_cast<std::size_t>(to) * classes;
        const int *in = dfa.next.data() + static_cast<std::size_t>(s) * columns;
        bool any = false;
        for (std::size_t c = 1; c < classes; ++c) {
            any = (out[c] = number_of[in[column[c]]]) != jam || any;
        }
        out[0] = eob;
        t.stops[static_cast<std::size_t>(to)] = !any;
        t.winner[static_cast<std::size_t>(to)] = dfa.winner[static_cast<std::size_t>(s)];
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(pairs) && !list.line_starts; ++k) {
        for (std::size_t c = 0; c < classes; ++c) {
            t.full[(2 * k + 2) * classes + c] = t.full[(2 * k + 1) * classes + c];
        }
        t.stops[2 * k + 2] = t.stops[2 * k + 1];
    }
    t.full[static_cast<std::size_t>(jam) * classes] = eob;
    t.winner[static_cast<std::size_t>(eob)] = num_rules + 1;
    return t;
}

}  // namespace tablescan::rules

#endif
