// The rule compiler: an ordered list of patterns in, a table set in the runtime's format out.
// Everything here is constexpr, so the same code builds tables at compile time (rule_tables in
// rules.hpp) and at run time (the build step, tests), and both give identical tables.
//
// compile() is a pipeline of passes, one file each, each handing one type to the next:
//   parse      patterns           -> parsed_rules       the syntax trees
//   simplify   parsed_rules       -> rule_list          trees, position count, byte blocks
//   positions  rule_list          -> position_set       positions and follow sets
//   subsets    position_set       -> subset_result      the automaton over blocks, rule outcomes
//   minimise   block_automaton    -> minimal_automaton  minimal, over joined columns
//   classes    minimal_automaton  -> class_table        byte classes, the full state x class table
//   compress   class_table        -> compiled_tables    the packed table set
// compile(patterns, route, seen, text) calls seen(product) with each pass's product as it is made
// (tablescan-rules --dump prints them); the faults between the passes end the pipeline.
//
// What the compile-time route costs: a constant evaluation pays for every statement it runs and
// every call it makes, against clang's limit of 1048576 evaluation steps and gcc's of 33554432
// operations. So the passes keep their arrays in dynamic_array, work on raw pointers in their
// inner loops, do each entry's work in few statements, and scan bits with __builtin_ctzll and
// __builtin_popcountll, which gcc and clang evaluate in one step where std::countr_zero and
// std::popcount cost about a dozen.
//
// compile(patterns, route, text)
//   patterns  the rules in order; rule i + 1 is patterns[i]. The catch-all rule (any one byte)
//             is appended as rule patterns.size() + 1.
//   route     compile_time: the work is first checked against a budget that fits gcc's and
//             clang's default constexpr limits, and a list too large fails with a diagnostic
//             naming the build step; run_time: no budget, only the format's limits.
//   text      bytes: patterns as bytes; utf8: in UTF-8 mode (utf8_pattern.hpp).
//   Returns a compile_result: either error.message is set (the first fault, see check) and the
//   tables are empty, or error.message is null and tables holds a complete table set that
//   passes verify_table_set: the tables as vectors and every parameter.
//
// check(patterns, route, text)
//   The first diagnostic of the list, or none: the fault compile reports. Faults are looked for
//   in this order: (compile_time only) the patterns' total length; the syntax of each rule in
//   order; rules that match the empty string; the limits; rules that never win.
//
// compile(rule_set, route) takes besides the patterns named definitions, start conditions and
// the conditions each rule is active in (rule_set below).
//
// The tables: states 1 + 2c and 2 + 2c the start states of condition c (the second for tokens
// that start a line where a rule is anchored there, else a copy of the first), the end-of-buffer
// state after them, the others in order of first reach; each accept list holds the state's
// winning rule alone; no template states, meta classes the identity. Neither route keeps
// anything between calls.
#ifndef TABLESCAN_RULES_COMPILE_HPP
#define TABLESCAN_RULES_COMPILE_HPP

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "classes.hpp"
#include "compress.hpp"
#include "diagnostic.hpp"
#include "minimise.hpp"
#include "parse.hpp"
#include "positions.hpp"
#include "simplify.hpp"
#include "subsets.hpp"

namespace tablescan::rules {

enum class route { compile_time, run_time };

struct compile_result {
    diagnostic error;  // message null: no fault
    compiled_tables tables;

    constexpr bool ok() const { return error.message == nullptr; }
};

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
inline constexpr const char *const too_much_subset_work =
    "the automaton takes more work to build than the build step allows (2^32 word operations): "
    "split or simplify the rule";
inline constexpr const char *const too_many_classes =
    "more than 255 byte classes (the tables hold 256 with class 0, the end of the buffer)";
inline constexpr const char *const too_many_conditions = "more than 63 start conditions";
inline constexpr const char *const no_such_condition =
    "names a start condition that is not declared";
inline constexpr const char *const rule_name_twice = "a second rule of the same name";
inline constexpr const char *const too_many_entries =
    "more table entries than 16-bit tables hold (32767): split the rules";
}  // namespace message

// What the compile-time route may spend, checked before and during the work so that a list too
// large stops with a message rather than at a constexpr limit. The figures leave clang's default
// of 1048576 evaluation steps, the tighter of the two compilers' limits, a margin that a test
// holds: it builds the example lists under limits below the defaults.
struct compile_time_budget {
    static constexpr std::size_t pattern_bytes = 700;  // parsing, checked before it
    static constexpr std::size_t tree_nodes = 1200;    // a tree with its definitions copied in
    static constexpr long long positions = 200;
    static constexpr int states = 180;
    static constexpr long long subset_work = 40000;      // the subset construction's word work
    static constexpr long long states_by_blocks = 7500;  // the size of minimising and packing
    static constexpr long long minimise_work = 200000;   // Moore's rounds, in rough statements
    static constexpr int code_point_ranges = 8;          // all sets of code points together
};

// The run-time route's bound on the subset construction's work, in the word operations it
// counts: some seconds of work, past which a rule list that heads for tens of thousands of heavy
// states stops with a message naming the rule most of them are made of.
inline constexpr long long max_subset_work = 1ll << 32;

// Takes no notice of the passes' products.
struct ignore_passes {
    template <class Product>
    constexpr void operator()(const Product &) const
    {
    }
};

namespace detail {

constexpr compile_result fault(int rule, int offset, const char *why, int earlier = 0)
{
    compile_result r;
    r.error = {rule, offset, why, earlier};
    return r;
}

// A list too large for the compile-time route: the limit it crossed, its figure (-1: not known,
// the work stopped at the limit) and the limit.
constexpr compile_result too_large(const char *limit_name, long long amount, long long limit)
{
    compile_result r;
    r.error = {0, 0, message::too_large_for_compile_time, 0, 0, limit_name, amount, limit};
    return r;
}

}  // namespace detail

// A rule list with all it may say beside its patterns.
struct rule_set {
    std::span<const std::string_view> patterns;  // rule i + 1 is patterns[i]
    std::span<const definition> definitions{};   // in order; each may use those before it
    std::span<const condition> conditions{};     // conditions 1 on; 0 is the initial condition
    // By rule from 0 (or none): the mask of the conditions the rule is active in, bit c for
    // condition c; 0 for a rule without a list of conditions.
    std::span<const std::uint64_t> active_in{};
    encoding text = encoding::bytes;  // how the patterns and definitions are read
};

template <class Observer>
constexpr compile_result compile(const rule_set &set, route how, Observer &&seen)
{
    using detail::fault;
    using detail::too_large;
    const std::span<const std::string_view> patterns = set.patterns;
    const std::span<const definition> definitions = set.definitions;
    if (set.conditions.size() + 1 > static_cast<std::size_t>(max_conditions)) {
        return fault(0, 0, message::too_many_conditions);
    }
    const int conditions = static_cast<int>(set.conditions.size()) + 1;
    std::uint64_t exclusive = 0;
    for (std::size_t c = 0; c < set.conditions.size(); ++c) {
        exclusive |= set.conditions[c].exclusive ? std::uint64_t{2} << c : 0;
    }
    for (std::size_t r = 0; r < set.active_in.size() && r < patterns.size(); ++r) {
        if (conditions < 64 && (set.active_in[r] >> conditions) != 0) {
            return fault(static_cast<int>(r) + 1, 0, message::no_such_condition);
        }
    }
    const bool budgeted = how == route::compile_time;
    const int rules = static_cast<int>(patterns.size()) + 1;  // the catch-all rule included
    if (budgeted) {
        std::size_t bytes = 0;
        for (const std::string_view p : patterns) {
            bytes += p.size();
        }
        for (const definition &d : definitions) {
            bytes += d.pattern.size();
        }
        if (bytes > compile_time_budget::pattern_bytes) {
            return too_large("pattern bytes", static_cast<long long>(bytes),
                             compile_time_budget::pattern_bytes);
        }
    }

    parsed_rules parsed = parse_rules(
        patterns, definitions, budgeted ? compile_time_budget::tree_nodes : max_nodes, set.text,
        budgeted ? code_point_budget{compile_time_budget::code_point_ranges,
                                     message::too_large_for_compile_time}
                 : code_point_budget{});
    if (parsed.fault.message != nullptr) {
        if (budgeted && parsed.too_many_nodes) {
            return too_large("syntax tree nodes", -1, compile_time_budget::tree_nodes);
        }
        // The code point budget's fault is the one on no rule and no definition.
        if (budgeted && parsed.fault.rule == 0 && parsed.fault.definition == 0) {
            return too_large("code point ranges", -1, compile_time_budget::code_point_ranges);
        }
        compile_result r;
        r.error = parsed.fault;
        return r;
    }
    seen(static_cast<const parsed_rules &>(parsed));

    const rule_list list =
        simplify(static_cast<parsed_rules &&>(parsed), conditions, exclusive, set.active_in);
    seen(list);
    if (list.positions > max_positions) {
        return fault(0, 0, message::too_many_positions);
    }
    if (budgeted && list.positions > compile_time_budget::positions) {
        return too_large("pattern positions", list.positions, compile_time_budget::positions);
    }

    const position_set ps = build_positions(list);
    seen(ps);
    for (int rule = 1; rule < rules; ++rule) {
        if (ps.nullable[static_cast<std::size_t>(rule)]) {
            return fault(rule, 0, message::matches_empty);
        }
    }

    const subset_result subsets =
        build_subsets(ps, list, budgeted ? compile_time_budget::states : max_table_entry,
                      budgeted ? compile_time_budget::subset_work : max_subset_work,
                      budgeted ? move_gathering::block_groups : move_gathering::block_lists);
    if (budgeted && subsets.too_many_states) {
        return too_large("states before minimising", -1, compile_time_budget::states);
    }
    if (budgeted && subsets.over_budget) {
        return too_large("units of subset work", -1, compile_time_budget::subset_work);
    }
    if (budgeted && static_cast<long long>(subsets.dfa.states) * list.blocks >
                        compile_time_budget::states_by_blocks) {
        return too_large("states by byte blocks",
                         static_cast<long long>(subsets.dfa.states) * list.blocks,
                         compile_time_budget::states_by_blocks);
    }
    if (subsets.over_budget) {
        return fault(subsets.heaviest_rule, 0, message::too_much_subset_work);
    }
    if (subsets.too_many_states) {
        return fault(subsets.heaviest_rule, 0, message::too_many_states);
    }
    seen(subsets);
    for (int rule = 1; rule < rules; ++rule) {
        if (!subsets.outcome.wins[static_cast<std::size_t>(rule)]) {
            return fault(rule, 0, message::never_wins,
                         subsets.outcome.beaten_by[static_cast<std::size_t>(rule)]);
        }
    }

    // The compile-time route's automata are small, and Moore's refinement without joining the
    // columns first costs the constexpr evaluators fewer steps on them; all find the same
    // automaton.
    const minimal_automaton minimal =
        minimise(subsets.dfa, budgeted ? refinement::rounds : refinement::splitters, !budgeted,
                 budgeted ? compile_time_budget::minimise_work : 0);
    if (minimal.over_budget) {
        return too_large("units of minimising work", -1, compile_time_budget::minimise_work);
    }
    seen(minimal);

    const class_table classes = build_classes(minimal, list, rules);
    if (classes.too_many_classes) {
        return fault(0, 0, message::too_many_classes);
    }
    if (classes.too_many_states) {
        return budgeted ? too_large("table states", -1, max_table_entry)
                        : fault(0, 0, message::too_many_states);
    }
    seen(classes);

    compressed_tables packed = compress(classes, ps.can_match_newline);
    if (packed.too_many_entries) {
        return budgeted ? too_large("table entries", -1, max_entries)
                        : fault(0, 0, message::too_many_entries);
    }
    for (std::size_t r = 0; r < list.trail.size(); ++r) {
        if (list.trail[r] != 0) {
            packed.tables.yy_rule_trail.assign(static_cast<std::size_t>(rules) + 1, 0);
            for (std::size_t k = 0; k < list.trail.size(); ++k) {
                packed.tables.yy_rule_trail[k + 1] = list.trail[k];
            }
            break;
        }
    }
    seen(static_cast<const compiled_tables &>(packed.tables));
    compile_result result;
    result.tables = static_cast<compiled_tables &&>(packed.tables);
    return result;
}

template <class Observer>
constexpr compile_result compile(std::span<const std::string_view> patterns,
                                 std::span<const definition> definitions, route how,
                                 Observer &&seen)
{
    return compile(rule_set{patterns, definitions}, how, seen);
}

template <class Observer>
constexpr compile_result compile(std::span<const std::string_view> patterns, route how,
                                 Observer &&seen, encoding text = encoding::bytes)
{
    return compile(rule_set{patterns, {}, {}, {}, text}, how, seen);
}

constexpr compile_result compile(const rule_set &set, route how = route::run_time)
{
    return compile(set, how, ignore_passes{});
}

constexpr compile_result compile(std::span<const std::string_view> patterns,
                                 std::span<const definition> definitions,
                                 route how = route::run_time)
{
    return compile(patterns, definitions, how, ignore_passes{});
}

constexpr compile_result compile(std::span<const std::string_view> patterns,
                                 route how = route::run_time, encoding text = encoding::bytes)
{
    return compile(rule_set{patterns, {}, {}, {}, text}, how, ignore_passes{});
}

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

}  // namespace tablescan::rules

#endif
