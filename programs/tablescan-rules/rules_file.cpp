#include "rules_file.hpp"

#include <map>

#include "rule_names.hpp"

namespace rules_tool {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether the last byte of text follows an odd run of backslashes, which escapes it.
bool escaped_at_end(std::string_view text)
{
    std::size_t backslashes = 0;
    while (backslashes + 1 < text.size() && text[text.size() - 2 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

}  // namespace

std::variant<std::vector<rule_line>, file_diagnostic> read_rules(std::string_view contents,
                                                                 std::string_view type_name)
{
    std::vector<rule_line> rules;
    std::map<std::string, int, std::less<>> first_line_of;
    int line_number = 0;
    while (!contents.empty()) {
        ++line_number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);

        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        while (!line.empty() && is_blank(line.back()) && !escaped_at_end(line)) {
            line.remove_suffix(1);
        }
        std::size_t start = 0;
        while (start < line.size() && is_blank(line[start])) {
            ++start;
        }
        // '%' starts a directive (rules_directives.hpp).
        if (start == line.size() || line[start] == '#' || line[start] == '%') {
            continue;
        }
        const int name_column = static_cast<int>(start) + 1;
        line.remove_prefix(start);

        std::size_t name_end = 0;
        while (name_end < line.size() && !is_blank(line[name_end])) {
            ++name_end;
        }
        const std::string_view name = line.substr(0, name_end);
        std::size_t pattern_start = name_end;
        while (pattern_start < line.size() && is_blank(line[pattern_start])) {
            ++pattern_start;
        }
        if (auto problem = rule_name_problem(name)) {
            return file_diagnostic{line_number, name_column, *problem};
        }
        if (name == type_name) {
            return file_diagnostic{line_number, name_column,
                                   "rule name '" + std::string(name) +
                                       "' is the name of the table-set type"};
        }
        if (auto earlier = first_line_of.find(name); earlier != first_line_of.end()) {
            return file_diagnostic{line_number, name_column,
                                   "rule name '" + std::string(name) +
                                       "' is used twice, first on line " +
                                       std::to_string(earlier->second)};
        }
        if (pattern_start == line.size()) {
            return file_diagnostic{line_number, name_column,
                                   "rule '" + std::string(name) + "' has no pattern"};
        }
        first_line_of.emplace(name, line_number);
        rules.push_back({std::string(name), std::string(line.substr(pattern_start)), line_number,
                         name_column, name_column + static_cast<int>(pattern_start)});
    }
    return rules;
}

}  // namespace rules_tool
