/*
 * Turns the compressed tables into a full next-state table, one row of 256 bytes a state, and
 * prints it as a constexpr member. expand() walks transition() for every state but 0 and each
 * byte, then derives the state's flags and its self-loop ranges from the finished row.
 * write_dense_automaton() prints that result, giving the members in the order their struct
 * declares them. Callers ask writes_dense_automaton() first, which goes by the number of states
 * alone.
 */
#include "automaton_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "number_rows.hpp"
#include "tablescan/dense_automaton.hpp"

namespace rules_tool {
namespace {

using tablescan::rules::compiled_tables;

// The transition step on the compressed tables: the owner check, the default chain, the meta
// class on template states.
int transition(const compiled_tables &t, int s, int c)
{
    // The loop has no bound of its own: it ends when a state on the default chain owns the entry
    // for c, so the tables must hold such a state for every chain.
    for (;;) {
        const auto i = static_cast<std::size_t>(t.yy_base[static_cast<std::size_t>(s)] + c);
        if (t.yy_chk[i] == s) {
            return t.yy_nxt[i];
        }
        s = t.yy_def[static_cast<std::size_t>(s)];
        // The mapped class replaces c for the rest of the walk, and is mapped again at each
        // further state at or above the threshold.
        if (s >= t.template_threshold) {
            c = t.yy_meta[static_cast<std::size_t>(c)];
        }
    }
}

// Entries s and s + 1 of yy_accept bound a half-open range in yy_acclist, so yy_accept needs one
// entry past the last state asked for. With 5 and 7 the result is yy_acclist[5]; with 5 and 5 the
// range is empty and the result 0.
int first_action(const compiled_tables &t, std::size_t s)
{
    const int lp = t.yy_accept[s];
    const int end = t.yy_accept[s + 1];
    return lp != 0 && lp < end ? t.yy_acclist[static_cast<std::size_t>(lp)] : 0;
}

// Only the first count entries mean anything. The width is inclusive, so a single byte has width 0
// and the digits '0' to '9' are low 48, width 9.
struct byte_ranges {
    int count = 0;
    std::array<int, 4> low{};
    std::array<int, 4> width{};  // last byte minus first
};

// The bytes of row that lead back to state s, as ranges; a count of 0 when they make none or
// more than four.
byte_ranges self_loop_ranges(const std::array<int, 256> &row, int s)
{
    byte_ranges ranges;
    for (int byte = 0; byte < 256; ++byte) {
        if (row[static_cast<std::size_t>(byte)] != s) {
            continue;
        }
        // A fifth range drops the four already found as well: a partial list would pass for the
        // whole set of looping bytes.
        if (ranges.count == 4) {
            return {};
        }
        int last = byte;
        while (last < 255 && row[static_cast<std::size_t>(last + 1)] == s) {
            ++last;
        }
        ranges.low[static_cast<std::size_t>(ranges.count)] = byte;
        ranges.width[static_cast<std::size_t>(ranges.count)] = last - byte;
        ++ranges.count;
        // The loop's own increment then goes to last + 1, which is either past the row or already
        // known not to loop.
        byte = last;
    }
    return ranges;
}

// The vectors run parallel by state number, except lanes and lane_states, which run parallel by
// lane; lane_of leads from a state to its lane.
struct dense {
    std::vector<std::array<int, 256>> next;
    // lane_of stays 0 for a state that skips nothing, which is also the number of a real lane, so
    // it means something only where skips_runs is set.
    std::vector<int> nul_next, first_action, lane_of;
    std::vector<bool> stops, one_byte_rule, skips_runs, leaves;
    std::vector<byte_ranges> lanes;  // of the skipping states, in order
    std::vector<std::size_t> lane_states;
};

dense expand(const compiled_tables &t)
{
    // The jam state is itself a row, hence the one added.
    const auto states = static_cast<std::size_t>(t.jam_state) + 1;
    dense d;
    d.next.resize(states);
    d.nul_next.resize(states);
    d.first_action.resize(states);
    d.lane_of.resize(states);
    d.stops.resize(states);
    d.one_byte_rule.resize(states);
    d.skips_runs.resize(states);
    d.leaves.resize(states);
    for (std::size_t s = 0; s < states; ++s) {
        const int state = static_cast<int>(s);
        for (std::size_t byte = 0; byte < 256; ++byte) {
            // State 0 is never walked through the tables; its whole row goes to the jam state.
            d.next[s][byte] = s == 0 ? t.jam_state : transition(t, state, t.yy_ec[byte]);
        }
        // NUL has a class of its own here, which need not be the one yy_ec gives byte 0.
        d.nul_next[s] = s == 0 ? t.jam_state : transition(t, state, t.nul_class);
        d.stops[s] = t.yy_base[s] == t.jam_base;
        d.first_action[s] = first_action(t, s);
        // The upper bound keeps out actions numbered above the rules.
        d.one_byte_rule[s] =
            d.stops[s] && d.first_action[s] >= 1 && d.first_action[s] <= t.num_rules;
        // A run is skipped only in a state that already accepts, so that each byte of the run
        // extends a match. The row must be filled by now, since the ranges are read from it.
        if (s >= 1 && state <= t.last_state && !d.stops[s] && d.first_action[s] != 0) {
            const byte_ranges ranges = self_loop_ranges(d.next[s], state);
            if (ranges.count != 0) {
                d.skips_runs[s] = true;
                // The size before the push is the index the new lane gets.
                d.lane_of[s] = static_cast<int>(d.lanes.size());
                d.lanes.push_back(ranges);
                d.lane_states.push_back(s);
            }
        }
        d.leaves[s] = d.stops[s] || d.skips_runs[s];
    }
    if (d.lanes.empty()) {
        // One entry all the same, so that the walk's reads of it stay in bounds when compiled.
        d.lanes.emplace_back();
        // Skipping states start at 1, so 0 can mark the placeholder, and write_dense_automaton()
        // tests for it.
        d.lane_states.push_back(0);
    }
    return d;
}

// One member's initializer, values 16 a line.
template <class Values>
void write_field(std::ostream &out, std::string_view name, const Values &values)
{
    out << "        ." << name << " = {";
    write_number_rows(out, values, 16, "            ");
    out << "\n        },\n";
}

// Four ranges' bytes, the unused ranges copies of the first, each in all 16 lanes: the
// initializer of four std::arrays of 16 bytes.
void write_four_rows(std::ostream &out, const byte_ranges &ranges, const std::array<int, 4> &bytes)
{
    out << "{{";
    for (int r = 0; r < 4; ++r) {
        // A copy of the first range adds no bytes to the set, where a zeroed one would add byte 0.
        // Two ranges with lows 48 and 65 are written as 48, 65, 48, 48.
        const int byte = bytes[static_cast<std::size_t>(r < ranges.count ? r : 0)];
        out << (r == 0 ? "{{" : ", {{");
        for (int lane = 0; lane < 16; ++lane) {
            out << (lane == 0 ? "" : ", ") << byte;
        }
        out << "}}";
    }
    out << "}}";
}

}  // namespace

bool writes_dense_automaton(const compiled_tables &tables)
{
    return static_cast<std::size_t>(tables.jam_state) + 1 >
           tablescan::states_expanded_when_compiled;
}

void write_dense_automaton(std::ostream &out, const compiled_tables &tables)
{
    const dense d = expand(tables);
    const auto states = std::to_string(d.next.size());
    // With 256 states the highest number is 255 and fits one byte; a 257th state needs two.
    const std::string state_type = d.next.size() <= 256 ? "std::uint8_t" : "std::uint16_t";
    out << "\n    // The dense automaton the token loop walks, states 0 to the jam state, worked "
           "out"
           " from\n    // the tables above (tablescan/written_automaton.hpp).\n"
        << "    struct yy_run_lanes {\n"
        << "        alignas(16) std::array<std::array<std::uint8_t, 16>, 4> low;\n"
        << "        alignas(16) std::array<std::array<std::uint8_t, 16>, 4> width;\n"
        << "    };\n"
        << "    struct yy_dense_automaton {\n"
        << "        std::array<std::array<" << state_type << ", 256>, " << states << "> next;\n"
        << "        std::array<" << state_type << ", " << states << "> nul_next;\n"
        << "        std::array<bool, " << states << "> stops;\n"
        << "        std::array<std::int16_t, " << states << "> first_action;\n"
        << "        std::array<bool, " << states << "> one_byte_rule;\n"
        << "        std::array<bool, " << states << "> skips_runs;\n"
        << "        std::array<bool, " << states << "> leaves;\n"
        << "        std::array<yy_run_lanes, " << d.lanes.size() << "> lanes;\n"
        << "        std::array<std::uint16_t, " << states << "> lane_of;\n"
        << "    };\n"
        << "    static constexpr yy_dense_automaton yy_dense = {\n"
        << "        .next = {{";
    // From here on the order is fixed: C++ designated initializers must follow the order of
    // declaration, so a member moved in the struct text above must move here too.
    for (std::size_t s = 0; s < d.next.size(); ++s) {
        out << "\n            {{  // " << s;
        write_number_rows(out, d.next[s], 32, "                ");
        out << "\n            }},";
    }
    out << "\n        }},\n";
    write_field(out, "nul_next", d.nul_next);
    write_field(out, "stops", d.stops);
    write_field(out, "first_action", d.first_action);
    write_field(out, "one_byte_rule", d.one_byte_rule);
    write_field(out, "skips_runs", d.skips_runs);
    write_field(out, "leaves", d.leaves);
    out << "        .lanes = {{";
    for (std::size_t i = 0; i < d.lanes.size(); ++i) {
        const byte_ranges &ranges = d.lanes[i];
        out << "\n            // ";
        if (d.lane_states[i] == 0) {
            out << "no state skips";
        } else {
            out << i << ": state " << d.lane_states[i];
        }
        out << "\n            {";
        write_four_rows(out, ranges, ranges.low);
        out << ",\n             ";
        write_four_rows(out, ranges, ranges.width);
        out << "},";
    }
    out << "\n        }},\n";
    write_field(out, "lane_of", d.lane_of);
    out << "    };\n";
}

}  // namespace rules_tool
