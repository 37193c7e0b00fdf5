#include "rules_file.hpp"

#include <map>

#include "rule_names.hpp"

namespace rules_tool {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::size_t skip_blanks(std::string_view line, std::size_t i)
{
    while (i < line.size() && is_blank(line[i])) {
        ++i;
    }
    return i;
}

// Where the pattern starting at start ends: the first blank outside an escape, a literal string
// and a byte set, or the end of the line. An open string or set runs to the end of the line,
// where the compiler reports it.
std::size_t pattern_end(std::string_view line, std::size_t start)
{
    std::size_t i = start;
    while (i < line.size() && !is_blank(line[i])) {
        if (line[i] == '\\') {
            i += 2;
        } else if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                i += line[i] == '\\' ? 1 : 0;
            }
            ++i;
        } else if (line[i] == '[') {
            ++i;
            i += i < line.size() && line[i] == '^' ? 1 : 0;
            i += i < line.size() && line[i] == ']' ? 1 : 0;  // a ']' first stands for itself
            while (i < line.size() && line[i] != ']') {
                if (line[i] == '\\') {
                    i += 2;
                } else if (line.substr(i).starts_with("[:") &&
                           line.find(":]", i + 2) != std::string_view::npos) {
                    i = line.find(":]", i + 2) + 2;
                } else {
                    ++i;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return i < line.size() ? i : line.size();
}

constexpr std::string_view text_after_pattern =
    "text after the pattern: a blank ends a pattern, so write a blank inside one as '\\ ', "
    "'\" \"' or '[ ]'; after the pattern only a '#' comment may follow";

// The pattern from start on, or a diagnostic for text after it.
std::variant<std::string_view, file_diagnostic> read_pattern(std::string_view line,
                                                             std::size_t start, int line_number)
{
    const std::size_t end = pattern_end(line, start);
    const std::size_t rest = skip_blanks(line, end);
    if (rest < line.size() && line[rest] != '#') {
        return file_diagnostic{line_number, static_cast<int>(rest - start) + 1,
                               std::string(text_after_pattern)};
    }
    return line.substr(start, end - start);
}

}  // namespace

std::variant<rules_file, file_diagnostic> read_rules(std::string_view contents,
                                                     std::string_view type_name)
{
    rules_file file;
    std::map<std::string, int, std::less<>> first_line_of;
    std::map<std::string, int, std::less<>> definition_line_of;
    int line_number = 0;
    while (!contents.empty()) {
        ++line_number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);

        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t start = skip_blanks(line, 0);
        if (start == line.size() || line[start] == '#') {
            continue;
        }
        line.remove_prefix(start);

        std::size_t name_end = 0;
        while (name_end < line.size() && !is_blank(line[name_end])) {
            ++name_end;
        }
        const std::string_view name = line.substr(0, name_end);
        if (name == "%define") {
            if (!file.rules.empty()) {
                return file_diagnostic{line_number, 0,
                                       "definitions go before the first rule (line " +
                                           std::to_string(file.rules.front().line) + ")"};
            }
            const std::size_t def_start = skip_blanks(line, name_end);
            std::size_t def_end = def_start;
            while (def_end < line.size() && !is_blank(line[def_end])) {
                ++def_end;
            }
            const std::string_view def_name = line.substr(def_start, def_end - def_start);
            const std::size_t pattern_start = skip_blanks(line, def_end);
            if (def_name.empty() || pattern_start == line.size()) {
                return file_diagnostic{
                    line_number, 0, "a definition needs a name and a pattern: %define digit [0-9]"};
            }
            if (!is_identifier(def_name)) {
                return file_diagnostic{line_number, 0,
                                       "definition name '" + std::string(def_name) +
                                           "' is not a letter or '_' followed by letters, digits "
                                           "or '_'"};
            }
            if (auto earlier = definition_line_of.find(def_name);
                earlier != definition_line_of.end()) {
                return file_diagnostic{line_number, 0,
                                       "definition '" + std::string(def_name) +
                                           "' is defined twice, first on line " +
                                           std::to_string(earlier->second)};
            }
            auto pattern = read_pattern(line, pattern_start, line_number);
            if (auto *d = std::get_if<file_diagnostic>(&pattern)) {
                return *d;
            }
            definition_line_of.emplace(def_name, line_number);
            file.definitions.push_back({std::string(def_name),
                                        std::string(std::get<std::string_view>(pattern)),
                                        line_number});
            continue;
        }
        if (name.starts_with('%')) {
            return file_diagnostic{line_number, 0,
                                   "unknown directive '" + std::string(name) +
                                       "': the one directive is %define NAME PATTERN"};
        }

        const std::size_t pattern_start = skip_blanks(line, name_end);
        if (auto problem = rule_name_problem(name)) {
            return file_diagnostic{line_number, 0, *problem};
        }
        if (name == type_name) {
            return file_diagnostic{line_number, 0,
                                   "rule name '" + std::string(name) +
                                       "' is the name of the table-set type"};
        }
        if (auto earlier = first_line_of.find(name); earlier != first_line_of.end()) {
            return file_diagnostic{line_number, 0,
                                   "rule name '" + std::string(name) +
                                       "' is used twice, first on line " +
                                       std::to_string(earlier->second)};
        }
        if (pattern_start == line.size()) {
            return file_diagnostic{line_number, 0,
                                   "rule '" + std::string(name) + "' has no pattern"};
        }
        auto pattern = read_pattern(line, pattern_start, line_number);
        if (auto *d = std::get_if<file_diagnostic>(&pattern)) {
            return *d;
        }
        first_line_of.emplace(name, line_number);
        file.rules.push_back(
            {std::string(name), std::string(std::get<std::string_view>(pattern)), line_number});
    }
    return file;
}

}  // namespace rules_tool
