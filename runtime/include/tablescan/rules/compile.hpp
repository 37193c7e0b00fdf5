// The rule compiler: an ordered list of patterns in, a table set in the runtime's format out.
// Everything here is constexpr, so the same code builds tables at compile time (rule_tables in
// rules.hpp) and at run time (the build step, tests), and both give identical tables.
//
// compile(patterns, route)
//   patterns  the rules in order; rule i + 1 is patterns[i]. The catch-all rule (any one byte)
//             is appended as rule patterns.size() + 1.
//   route     compile_time: the work is first checked against a budget that fits gcc's and
//             clang's default constexpr limits, and a list too large fails with a diagnostic
//             naming the build step; run_time: no budget, only the format's limits.
//   Returns a compile_result: either error.message is set (the first fault, see check) and the
//   tables are empty, or error.message is null and tables holds a complete table set that
//   passes verify_table_set: the tables as vectors and every parameter.
//
// check(patterns, route)
//   The first diagnostic of the list, or none: the fault compile reports. Faults are looked for
//   in this order: (compile_time only) the patterns' total length; the syntax of each rule in
//   order; rules that match the empty string; the limits; rules that never win.
//
// The tables: states 1 and 2 the start states, 3 the end-of-buffer state, the others in order of
// first reach; each accept list holds the state's winning rule alone; no template states, meta
// classes the identity. Neither route keeps anything between calls.
#ifndef TABLESCAN_RULES_COMPILE_HPP
#define TABLESCAN_RULES_COMPILE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "automaton.hpp"
#include "byte_set.hpp"
#include "compression.hpp"
#include "diagnostic.hpp"
#include "pattern_parser.hpp"

namespace tablescan::rules {

enum class route { compile_time, run_time };

// A table set as data: the members of a table_set type, with the same names and meanings.
struct compiled_tables {
    int num_rules = 0;
    int num_classes = 0;
    int last_state = 0;
    int jam_state = 0;
    int jam_base = 0;
    int template_threshold = 0;
    int nul_class = 0;
    std::vector<std::int32_t> yy_ec, yy_meta, yy_rule_can_match_eol;
    std::vector<std::int16_t> yy_base, yy_def, yy_nxt, yy_chk, yy_accept, yy_acclist;

    friend constexpr bool operator==(const compiled_tables &, const compiled_tables &) = default;
};

struct compile_result {
    diagnostic error;  // message null: no fault
    compiled_tables tables;

    constexpr bool ok() const { return error.message == nullptr; }
};

constexpr compile_result compile(std::span<const std::string_view> patterns,
                                 route how = route::run_time, encoding text = encoding::bytes);

constexpr std::optional<diagnostic> check(std::span<const std::string_view> patterns,
                                          route how = route::run_time,
                                          encoding text = encoding::bytes)
{
    const compile_result r = compile(patterns, how, text);
    if (r.ok()) {
        return std::nullopt;
    }
    return r.error;
}

namespace message {
inline constexpr const char *const matches_empty = "matches the empty string";
inline constexpr const char *const never_wins =
    "can never win: every string it matches is matched by the earlier rule";
inline constexpr const char *const too_large_for_compile_time =
    "too large to build at compile time: generate the table set with the build step, "
    "tablescan-rules --type NAME FILE";
inline constexpr const char *const too_many_positions =
    "too many pattern positions (over 20000 with repetitions written out): split the rules";
inline constexpr const char *const too_many_states =
    "more states than 16-bit tables hold (32767): split the rules";
inline constexpr const char *const too_many_classes = "more than 256 byte classes";
inline constexpr const char *const too_many_entries =
    "more table entries than 16-bit tables hold (32767): split the rules";
}  // namespace message

// What the compile-time route may spend. clang's default of 1048576 evaluation steps is the
// tighter limit; measured under clang 14, a list takes about 120 steps per unit of subset work
// (the JSON tokenizer of the tests: 7247 units, 44 states over 30 blocks, some 880000 steps).
// The figures stop a list before it could reach about 990000 steps.
struct compile_time_budget {
    static constexpr std::size_t pattern_bytes = 1200;  // parsing, checked before it
    static constexpr long long positions = 150;
    static constexpr int states = 60;
    static constexpr long long subset_work = 8200;
    static constexpr long long states_by_blocks = 1500;  // the size of minimising and packing
    static constexpr int code_point_ranges = 8;          // all sets of code points together
};

// The follow sets take positions x positions bits: 50 MB at this figure.
inline constexpr long long max_positions = 20000;
inline constexpr int max_table_entry = 32767;

namespace detail {

constexpr compile_result fault(int rule, int offset, const char *why, int earlier = 0)
{
    compile_result r;
    r.error = {rule, offset, why, earlier};
    return r;
}

}  // namespace detail

constexpr compile_result compile(std::span<const std::string_view> patterns, route how,
                                 encoding text)
{
    const bool budgeted = how == route::compile_time;
    const int rules = static_cast<int>(patterns.size()) + 1;  // the catch-all rule included
    if (budgeted) {
        std::size_t bytes = 0;
        for (const std::string_view p : patterns) {
            bytes += p.size();
        }
        if (bytes > compile_time_budget::pattern_bytes) {
            return detail::fault(0, 0, message::too_large_for_compile_time);
        }
    }

    // Syntax, and rules that match the empty string, rule by rule.
    std::vector<syntax_tree> trees;
    std::vector<byte_set> sets;
    long long total = 0;
    int ranges_used = 0;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const int rule = static_cast<int>(i) + 1;
        const code_point_budget ranges_left =
            budgeted ? code_point_budget{compile_time_budget::code_point_ranges - ranges_used,
                                         message::too_large_for_compile_time}
                     : code_point_budget{};
        parsed_pattern p = parse_pattern(patterns[i], text, ranges_left);
        ranges_used += p.code_point_ranges;
        if (p.over_budget) {
            return detail::fault(0, 0, p.fault.message);
        }
        if (p.fault.message != nullptr) {
            return detail::fault(rule, p.fault.offset, p.fault.message);
        }
        total += detail::positions_of(p.tree, p.tree.root, max_positions);
        for (const syntax_node &n : p.tree.nodes) {
            if (n.kind == node_kind::bytes) {
                sets.push_back(n.set);
            }
        }
        trees.push_back(static_cast<syntax_tree &&>(p.tree));
    }
    if (total > max_positions) {
        return detail::fault(0, 0, message::too_many_positions);
    }
    if (budgeted && total > compile_time_budget::positions) {
        return detail::fault(0, 0, message::too_large_for_compile_time);
    }
    const position_set ps = build_positions(trees, static_cast<int>(total));
    for (int rule = 1; rule < rules; ++rule) {
        if (ps.nullable[static_cast<std::size_t>(rule)]) {
            return detail::fault(rule, 0, message::matches_empty);
        }
    }

    // The automaton over the blocks of bytes no set splits, then its minimal form.
    const std::array<int, 256> block_of = partition_bytes(sets);
    int blocks = 0;
    for (const int k : block_of) {
        blocks = k + 1 > blocks ? k + 1 : blocks;
    }
    const int max_states = budgeted ? compile_time_budget::states : max_table_entry;
    const subset_result subsets = build_subsets(ps, block_of, blocks, max_states,
                                                budgeted ? compile_time_budget::subset_work : 0);
    if (subsets.over_budget || (budgeted && subsets.too_many_states) ||
        (budgeted && static_cast<long long>(subsets.dfa.states) * blocks >
                         compile_time_budget::states_by_blocks)) {
        return detail::fault(0, 0, message::too_large_for_compile_time);
    }
    if (subsets.too_many_states) {
        return detail::fault(0, 0, message::too_many_states);
    }
    for (int rule = 1; rule < rules; ++rule) {
        if (!subsets.outcome.wins[static_cast<std::size_t>(rule)]) {
            return detail::fault(rule, 0, message::never_wins,
                                 subsets.outcome.beaten_by[static_cast<std::size_t>(rule)]);
        }
    }
    // Blocks that lead everywhere alike share a column, before minimising (to make it cheaper)
    // and after (where more of them do). The columns left are the byte classes.
    std::vector<int> before, after;
    const block_automaton dfa = merge_columns(minimise(merge_columns(subsets.dfa, before)), after);

    // Classes are numbered by their lowest byte from 1 up; a class of the byte 0 alone, which is
    // then the NUL class, comes last.
    std::vector<int> class_of(static_cast<std::size_t>(dfa.blocks), 0);
    std::vector<int> block_of_class{-1};
    auto number = [&](int byte) {
        const auto k = static_cast<std::size_t>(after[static_cast<std::size_t>(
            before[static_cast<std::size_t>(block_of[static_cast<std::size_t>(byte)])])]);
        if (class_of[k] == 0) {
            class_of[k] = static_cast<int>(block_of_class.size());
            block_of_class.push_back(static_cast<int>(k));
        }
        return class_of[k];
    };
    compile_result result;
    compiled_tables &t = result.tables;
    t.yy_ec.assign(256, 0);
    for (int b = 1; b < 256; ++b) {
        t.yy_ec[static_cast<std::size_t>(b)] = number(b);
    }
    t.nul_class = number(0);
    t.num_classes = static_cast<int>(block_of_class.size());
    if (t.num_classes > 256) {
        return detail::fault(0, 0, message::too_many_classes);
    }

    // States: 1 the start state, 2 its twin, 3 the end-of-buffer state, then the others in order
    // of first reach; the jam state last.
    const int eob = 3;
    t.num_rules = rules;
    t.last_state = dfa.states + 2;
    t.jam_state = t.last_state + 1;
    t.template_threshold = t.last_state + 2;
    if (t.template_threshold > max_table_entry) {
        return detail::fault(
            0, 0, budgeted ? message::too_large_for_compile_time : message::too_many_states);
    }
    const int jam = t.jam_state;
    const auto classes = static_cast<std::size_t>(t.num_classes);
    auto state_of = [&](int s) { return s < 0 ? jam : (s == 0 ? 1 : s + 3); };
    std::vector<int> full((static_cast<std::size_t>(jam) + 1) * classes, jam);
    std::vector<char> stops(static_cast<std::size_t>(jam) + 1, false);
    std::vector<int> winner(static_cast<std::size_t>(jam) + 1, 0);
    for (int s = 0; s < dfa.states; ++s) {
        const int to = state_of(s);
        bool any = false;
        for (std::size_t c = 1; c < classes; ++c) {
            const int next = state_of(dfa.at(s, block_of_class[c]));
            full[static_cast<std::size_t>(to) * classes + c] = next;
            any = any || next != jam;
        }
        full[static_cast<std::size_t>(to) * classes] = eob;
        stops[static_cast<std::size_t>(to)] = !any;
        winner[static_cast<std::size_t>(to)] = dfa.winner[static_cast<std::size_t>(s)];
    }
    for (std::size_t c = 0; c < classes; ++c) {
        full[2 * classes + c] = full[classes + c];
    }
    full[static_cast<std::size_t>(jam) * classes] = eob;
    winner[static_cast<std::size_t>(eob)] = rules + 1;

    const packed_rows packed = pack_rows(full, stops, jam, t.num_classes);
    if (packed.too_many_entries || packed.nxt.size() > static_cast<std::size_t>(max_table_entry)) {
        return detail::fault(
            0, 0, budgeted ? message::too_large_for_compile_time : message::too_many_entries);
    }
    t.jam_base = packed.jam_base;
    t.yy_meta.assign(classes, 0);
    for (std::size_t c = 0; c < classes; ++c) {
        t.yy_meta[c] = static_cast<std::int32_t>(c);
    }
    t.yy_base.assign(packed.base.size(), 0);
    t.yy_def.assign(packed.base.size(), 0);
    for (std::size_t s = 0; s < packed.base.size(); ++s) {
        t.yy_base[s] = static_cast<std::int16_t>(packed.base[s]);
        t.yy_def[s] = static_cast<std::int16_t>(packed.def[s]);
    }
    t.yy_nxt.assign(packed.nxt.size(), 0);
    t.yy_chk.assign(packed.nxt.size(), 0);
    {
        std::int16_t *nxt = t.yy_nxt.data();
        std::int16_t *chk = t.yy_chk.data();
        const int *from_nxt = packed.nxt.data();
        const int *from_chk = packed.chk.data();
        for (std::size_t i = 0; i < packed.nxt.size(); ++i) {
            nxt[i] = static_cast<std::int16_t>(from_nxt[i]);
            chk[i] = static_cast<std::int16_t>(from_chk[i]);
        }
    }
    // One action per accepting state, its winner: the runtime reads only the first.
    t.yy_acclist.push_back(0);
    t.yy_accept.push_back(0);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(jam); ++s) {
        t.yy_accept.push_back(static_cast<std::int16_t>(t.yy_acclist.size()));
        if (winner[s] != 0) {
            t.yy_acclist.push_back(static_cast<std::int16_t>(winner[s]));
        }
    }
    t.yy_accept.push_back(static_cast<std::int16_t>(t.yy_acclist.size()));
    t.yy_rule_can_match_eol.push_back(0);
    for (int rule = 1; rule <= rules; ++rule) {
        t.yy_rule_can_match_eol.push_back(ps.can_match_newline[static_cast<std::size_t>(rule)] ? 1
                                                                                               : 0);
    }
    return result;
}

}  // namespace tablescan::rules

#endif
