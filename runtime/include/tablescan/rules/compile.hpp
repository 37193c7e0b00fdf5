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
// The tables: states 1 and 2 the start states, 3 the end-of-buffer state, the others in order of
// first reach; each accept list holds the state's winning rule alone; no template states, meta
// classes the identity. Neither route keeps anything between calls.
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
inline constexpr const char *const too_many_classes = "more than 256 byte classes";
inline constexpr const char *const too_many_entries =
    "more table entries than 16-bit tables hold (32767): split the rules";
}  // namespace message

// What the compile-time route may spend, checked before and during the work so that a list too
// large stops with a message rather than at a constexpr limit. The figures leave clang's default
// of 1048576 evaluation steps, the tighter of the two compilers' limits, a margin that a test
// holds: it builds the example lists under limits below the defaults.
struct compile_time_budget {
    static constexpr std::size_t pattern_bytes = 1200;  // parsing, checked before it
    static constexpr long long positions = 150;
    static constexpr int states = 60;
    static constexpr long long subset_work = 8200;       // the subset construction's word work
    static constexpr long long states_by_blocks = 1500;  // the size of minimising and packing
    static constexpr int code_point_ranges = 8;          // all sets of code points together
};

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

}  // namespace detail

template <class Observer>
constexpr compile_result compile(std::span<const std::string_view> patterns, route how,
                                 Observer &&seen, encoding text = encoding::bytes)
{
    using detail::fault;
    const bool budgeted = how == route::compile_time;
    const int rules = static_cast<int>(patterns.size()) + 1;  // the catch-all rule included
    if (budgeted) {
        std::size_t bytes = 0;
        for (const std::string_view p : patterns) {
            bytes += p.size();
        }
        if (bytes > compile_time_budget::pattern_bytes) {
            return fault(0, 0, message::too_large_for_compile_time);
        }
    }

    parsed_rules parsed =
        parse_rules(patterns, text,
                    budgeted ? code_point_budget{compile_time_budget::code_point_ranges,
                                                 message::too_large_for_compile_time}
                             : code_point_budget{});
    if (parsed.fault.message != nullptr) {
        return fault(parsed.fault.rule, parsed.fault.offset, parsed.fault.message);
    }
    seen(static_cast<const parsed_rules &>(parsed));

    const rule_list list = simplify(static_cast<parsed_rules &&>(parsed));
    seen(list);
    if (list.positions > max_positions) {
        return fault(0, 0, message::too_many_positions);
    }
    if (budgeted && list.positions > compile_time_budget::positions) {
        return fault(0, 0, message::too_large_for_compile_time);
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
                      budgeted ? compile_time_budget::subset_work : 0);
    if (subsets.over_budget || (budgeted && subsets.too_many_states) ||
        (budgeted && static_cast<long long>(subsets.dfa.states) * list.blocks >
                         compile_time_budget::states_by_blocks)) {
        return fault(0, 0, message::too_large_for_compile_time);
    }
    if (subsets.too_many_states) {
        return fault(0, 0, message::too_many_states);
    }
    seen(subsets);
    for (int rule = 1; rule < rules; ++rule) {
        if (!subsets.outcome.wins[static_cast<std::size_t>(rule)]) {
            return fault(rule, 0, message::never_wins,
                         subsets.outcome.beaten_by[static_cast<std::size_t>(rule)]);
        }
    }

    const minimal_automaton minimal = minimise(subsets.dfa);
    seen(minimal);

    const class_table classes = build_classes(minimal, list, rules);
    if (classes.too_many_classes) {
        return fault(0, 0, message::too_many_classes);
    }
    if (classes.too_many_states) {
        return fault(0, 0,
                     budgeted ? message::too_large_for_compile_time : message::too_many_states);
    }
    seen(classes);

    compressed_tables packed = compress(classes, ps.can_match_newline);
    if (packed.too_many_entries) {
        return fault(0, 0,
                     budgeted ? message::too_large_for_compile_time : message::too_many_entries);
    }
    seen(static_cast<const compiled_tables &>(packed.tables));
    compile_result result;
    result.tables = static_cast<compiled_tables &&>(packed.tables);
    return result;
}

constexpr compile_result compile(std::span<const std::string_view> patterns,
                                 route how = route::run_time, encoding text = encoding::bytes)
{
    return compile(patterns, how, ignore_passes{}, text);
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
