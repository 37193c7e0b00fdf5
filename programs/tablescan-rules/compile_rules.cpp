#include "compile_rules.hpp"

#include <string>
#include <string_view>

#include "tablescan/rules.hpp"

namespace rules_tool {

std::variant<table_data, file_diagnostic> compile_rules(const std::vector<rule_line> &rules,
                                                        tablescan::rules::encoding text,
                                                        const pass_dump *dump)
{
    std::vector<std::string_view> patterns;
    patterns.reserve(rules.size());
    for (const rule_line &r : rules) {
        patterns.push_back(r.pattern);
    }
    const auto how = tablescan::rules::route::run_time;
    const auto result = dump != nullptr ? tablescan::rules::compile(patterns, how, *dump, text)
                                        : tablescan::rules::compile(patterns, how, text);
    if (!result.ok()) {
        const auto &e = result.error;
        // A limit of the whole list concerns no line.
        const bool of_a_rule = e.rule >= 1 && static_cast<std::size_t>(e.rule) <= rules.size();
        file_diagnostic d{0, 0, e.message};
        if (of_a_rule) {
            // The byte of the line: the pattern's own offset from its start, or its start
            // where the problem is the whole pattern's.
            const rule_line &r = rules[static_cast<std::size_t>(e.rule) - 1];
            d.line = r.line;
            d.column = r.pattern_column + (e.offset > 0 ? e.offset - 1 : 0);
        }
        if (e.earlier_rule >= 1 && static_cast<std::size_t>(e.earlier_rule) <= rules.size()) {
            const rule_line &earlier = rules[static_cast<std::size_t>(e.earlier_rule) - 1];
            d.message += " " + earlier.name + " (line " + std::to_string(earlier.line) + ")";
        }
        return d;
    }
    return result.tables;
}

}  // namespace rules_tool
