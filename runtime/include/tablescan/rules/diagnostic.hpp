// What is wrong with a rule list: the first fault found, as the rule compiler reports it.
#ifndef TABLESCAN_RULES_DIAGNOSTIC_HPP
#define TABLESCAN_RULES_DIAGNOSTIC_HPP

#include <string>

namespace tablescan::rules {

// One fault of a rule list.
//   rule          the rule it concerns, numbered from 1 in the order written; 0 for a limit of
//                 the whole list
//   offset        the byte of the pattern where it was found, counted from 1; 0 where no byte
//                 applies (a rule that matches the empty string, a rule that never wins, a limit)
//   message       fixed text saying what is wrong, always a string literal
//   earlier_rule  for a rule that can never win, the earlier rule that takes its strings; else 0
//   definition    for a fault in a named definition, its number from 1 in the order given (rule
//                 is then 0 and offset counts in the definition's pattern); else 0
//   limit_name    for a list too large for the compile-time route, the limit it crossed, a
//                 string literal ("pattern positions", ...); else null
//   amount        the list's figure for that limit, or -1 where the work stopped at the limit
//                 before the figure was known
//   limit         the limit
struct diagnostic {
    int rule = 0;
    int offset = 0;
    const char *message = nullptr;
    int earlier_rule = 0;
    int definition = 0;
    const char *limit_name = nullptr;
    long long amount = 0;
    long long limit = 0;

    friend constexpr bool operator==(const diagnostic &, const diagnostic &) = default;
};

// The diagnostic as one line: "rule R, offset O: MESSAGE" ("definition D, ..." for a fault in a
// definition), the offset left out where it is 0, the earlier rule added after the message of a
// rule that never wins, the rule left out for a limit; for a limit of the compile-time route,
// " (187 pattern positions against a limit of 150)" or " (more than 60 states before
// minimising, the limit)" after the message.
inline std::string describe(const diagnostic &d)
{
    std::string line;
    if (d.rule != 0 || d.definition != 0) {
        line += d.rule != 0 ? "rule " + std::to_string(d.rule)
                            : "definition " + std::to_string(d.definition);
        if (d.offset != 0) {
            line += ", offset " + std::to_string(d.offset);
        }
        line += ": ";
    }
    line += d.message != nullptr ? d.message : "no fault";
    if (d.earlier_rule != 0) {
        line += " " + std::to_string(d.earlier_rule);
    }
    if (d.limit_name != nullptr) {
        line += d.amount < 0
                    ? " (more than " + std::to_string(d.limit) + " " + d.limit_name + ", the limit)"
                    : " (" + std::to_string(d.amount) + " " + d.limit_name +
                          " against a limit of " + std::to_string(d.limit) + ")";
    }
    return line;
}

}  // namespace tablescan::rules

#endif
