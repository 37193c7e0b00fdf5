/*
 * Scans the text line by line and returns the encoding that its directives select, or a diagnostic
 * for the first bad one. Lines that are blank or start with '#' are skipped, and any other line
 * without a leading '%' counts as a rule.
 */
#include "rules_directives.hpp"

#include <string>

namespace rules_tool {

std::variant<tablescan::rules::encoding, file_diagnostic> read_directives(std::string_view contents)
{
    auto how = tablescan::rules::encoding::bytes;
    bool after_a_rule = false;
    int line_number = 0;
    while (!contents.empty()) {
        ++line_number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        // Without a newline the last line takes all that is left, which ends the loop.
        contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        int column = 1;  // of the directive's '%', as the other diagnostics count
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
            ++column;
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() != '%') {
            after_a_rule = true;
            continue;
        }
        // The whole trimmed line is compared, so nothing may follow the directive, not even a
        // comment.
        if (line != "%utf8") {
            return file_diagnostic{line_number, column,
                                   "unknown directive '" + std::string(line) +
                                       "': the one directive is %utf8"};
        }
        if (after_a_rule) {
            return file_diagnostic{line_number, column, "%utf8 must stand before the first rule"};
        }
        // Repeating the directive before the first rule changes nothing.
        how = tablescan::rules::encoding::utf8;
    }
    return how;
}

}  // namespace rules_tool
