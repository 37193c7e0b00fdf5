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
//   The first diagnostic of the list, or none: the same faults compile reports, in the same
//   order (the patterns' syntax rule by rule, then rules that match the empty string, then
//   limits, then rules that never win).
#ifndef TABLESCAN_RULES_COMPILE_HPP
#define TABLESCAN_RULES_COMPILE_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "diagnostic.hpp"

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
                                 route how = route::run_time);

constexpr std::optional<diagnostic> check(std::span<const std::string_view> patterns,
                                          route how = route::run_time)
{
    const compile_result r = compile(patterns, how);
    if (r.ok()) {
        return std::nullopt;
    }
    return r.error;
}

// Placeholder until the construction lands: every list is refused.
constexpr compile_result compile(std::span<const std::string_view>, route)
{
    return {{0, 0, "the rule compiler is not built yet", 0}, {}};
}

}  // namespace tablescan::rules

#endif
