/*
 * Reshapes a parsed rules file into the compiler's rule set, runs the compiler, and returns either
 * its tables or one diagnostic in terms of the file. The compiler reports numbers of rules and
 * definitions and offsets in patterns; these are turned back into lines, columns and names through
 * the same file, so the lists must be passed on in file order.
 */
#include "compile_rules.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "tablescan/rules.hpp"

namespace rules_tool {

std::variant<table_data, file_diagnostic> compile_rules(const rules_file &file,
                                                        const pass_dump *dump)
{
    const std::vector<rule_line> &rules = file.rules;
    std::vector<std::string_view> patterns;
    patterns.reserve(rules.size());
    for (const rule_line &r : rules) {
        // These are views, not copies, so the file's patterns must stay in place until the compile
        // is done.
        patterns.push_back(r.pattern);
    }
    std::vector<tablescan::rules::definition> definitions;
    for (const definition_line &d : file.definitions) {
        definitions.push_back({d.name, d.pattern});
    }
    std::vector<tablescan::rules::condition> conditions;
    for (const condition_line &c : file.conditions) {
        conditions.push_back({c.name, c.exclusive});
    }
    std::vector<std::uint64_t> active;
    // One entry a rule, in the same order as patterns, so that both are indexed by the same rule.
    for (const rule_line &r : rules) {
        active.push_back(r.active);
    }
    const tablescan::rules::rule_set set{patterns, definitions, conditions, active,
                                         file.utf8 ? tablescan::rules::encoding::utf8
                                                   : tablescan::rules::encoding::bytes};
    const auto how = tablescan::rules::route::run_time;
    const auto result = dump != nullptr ? tablescan::rules::compile(set, how, *dump)
                                        : tablescan::rules::compile(set, how);
    if (!result.ok()) {
        const auto &e = result.error;
        // A limit of the whole list concerns no line. Else the byte of the line: the pattern's
        // own offset from its start, or its start where the problem is the whole pattern's.
        file_diagnostic d{0, 0, e.message};
        // Offsets count from 1, and 0 means the whole pattern. A pattern at column 9 with offset 4
        // gives column 12; offsets 0 and 1 both give 9.
        const auto column = [&e](int pattern_column) {
            return pattern_column + (e.offset > 0 ? e.offset - 1 : 0);
        };
        // Rule numbers count from 1 too, and the bounds are tested before indexing. A rule goes
        // before a definition; with neither, line and column stay 0.
        if (e.rule >= 1 && static_cast<std::size_t>(e.rule) <= rules.size()) {
            const rule_line &r = rules[static_cast<std::size_t>(e.rule) - 1];
            d.line = r.line;
            d.column = column(r.pattern_column);
        } else if (e.definition >= 1 &&
                   static_cast<std::size_t>(e.definition) <= file.definitions.size()) {
            const definition_line &def =
                file.definitions[static_cast<std::size_t>(e.definition) - 1];
            d.line = def.line;
            d.column = column(def.pattern_column);
        }
        // The compiler's message is continued with the earlier rule's name and line, so its
        // wording has to read on into them.
        if (e.earlier_rule >= 1 && static_cast<std::size_t>(e.earlier_rule) <= rules.size()) {
            const rule_line &earlier = rules[static_cast<std::size_t>(e.earlier_rule) - 1];
            d.message += " " + earlier.name + " (line " + std::to_string(earlier.line) + ")";
        }
        return d;
    }
    return result.tables;
}

}  // namespace rules_tool
