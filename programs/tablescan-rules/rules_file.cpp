/*
 * Parses a rules file into definitions, start conditions, end-of-input rules and rules, and
 * returns either all of them or a diagnostic for the first line that is wrong. Each line takes the
 * same path: its ending and indent are cut, blank and comment lines are dropped, a known first
 * word selects a directive, and what remains is read as a rule. Conditions must be declared before
 * the first rule, so the list is complete by the time a rule refers to it. The string views used
 * on the way point into the caller's text, and whatever is kept is copied into strings.
 */
#include "rules_file.hpp"

#include <map>

#include "rule_names.hpp"

namespace rules_tool {
namespace {

// Only space and tab separate words; any other byte, a stray '\r' included, belongs to the word it
// stands in.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns line.size() when nothing but blanks is left, which callers compare against to see that a
// part is missing.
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
                // Steps over the escaped byte as well, so an escaped quote does not close the
                // string.
                i += line[i] == '\\' ? 1 : 0;
            }
            ++i;
        } else if (line[i] == '[') {
            ++i;
            // The '^' is passed before the test for ']', so that the first ']' in [^]a] is a
            // member of the set too.
            i += i < line.size() && line[i] == '^' ? 1 : 0;
            i += i < line.size() && line[i] == ']' ? 1 : 0;  // a ']' first stands for itself
            while (i < line.size() && line[i] != ']') {
                if (line[i] == '\\') {
                    i += 2;
                } else if (line.substr(i).starts_with("[:") &&
                           line.find(":]", i + 2) != std::string_view::npos) {
                    // A class name such as [:alpha:] is jumped over whole, since its own ']' would
                    // otherwise close the set. In [[:alpha:] ] the search finds ":]" at 8, i
                    // becomes 10, the blank there stays inside the set, and the ']' at 11 closes
                    // it.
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
    // Escapes and open strings or sets can leave i past the end, and callers use the result as an
    // index and a length.
    return i < line.size() ? i : line.size();
}

constexpr std::string_view text_after_pattern =
    "text after the pattern: a blank ends a pattern, so write a blank inside one as '\\ ', "
    "'\" \"' or '[ ]'; after the pattern only a '#' comment may follow";

// The pattern from start on, or a diagnostic for text after it; the line's first byte is the
// column after indent.
std::variant<std::string_view, file_diagnostic>
read_pattern(std::string_view line, std::size_t start, int line_number, std::size_t indent)
{
    const std::size_t end = pattern_end(line, start);
    const std::size_t rest = skip_blanks(line, end);
    // pattern_end stops only at a blank or at the end, so a '#' seen here has a blank before it;
    // in a#b the '#' is part of the pattern.
    if (rest < line.size() && line[rest] != '#') {
        // The line has lost its indent, so that is added back. In "  a b c" the indent is 2 and
        // the stray c has index 4 in the cut line, which gives column 7.
        return file_diagnostic{line_number, static_cast<int>(indent + rest) + 1,
                               std::string(text_after_pattern)};
    }
    return line.substr(start, end - start);
}

// The words of line from i on, split at blanks.
std::vector<std::string_view> words_from(std::string_view line, std::size_t i)
{
    std::vector<std::string_view> words;
    // Blanks are skipped before each word and again after it, so trailing blanks yield no empty
    // word.
    for (i = skip_blanks(line, i); i < line.size(); i = skip_blanks(line, i)) {
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) {
            ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The number of the condition name (0 for "initial"), or -1.
int condition_number(const rules_file &file, std::string_view name)
{
    // "initial" is built in and is not stored in file.conditions, so the condition at index 0 has
    // number 1. These numbers are also the bit positions in a rule's list of active conditions.
    if (name == "initial") {
        return 0;
    }
    for (std::size_t c = 0; c < file.conditions.size(); ++c) {
        if (file.conditions[c].name == name) {
            return static_cast<int>(c) + 1;
        }
    }
    return -1;
}

}  // namespace

std::variant<rules_file, file_diagnostic> read_rules(std::string_view contents,
                                                     std::string_view type_name)
{
    rules_file file;
    // Names already taken, with the line that took them, for the messages about duplicates. Rules
    // and end-of-input rules share the first map; definitions have their own, so a definition may
    // have the same name as a rule. std::less<> allows lookups by string_view without building a
    // string.
    std::map<std::string, int, std::less<>> first_line_of;
    std::map<std::string, int, std::less<>> definition_line_of;
    int line_number = 0;
    while (!contents.empty()) {
        ++line_number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        // A last line without a newline takes all that is left, so contents shrinks on every turn
        // and the loop ends.
        contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);

        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t start = skip_blanks(line, 0);
        if (start == line.size() || line[start] == '#') {
            continue;
        }
        // From here on, indices count from the first non-blank byte, and first_column has to be
        // added to get a column of the file.
        line.remove_prefix(start);
        const int first_column = static_cast<int>(start) + 1;

        std::size_t name_end = 0;
        while (name_end < line.size() && !is_blank(line[name_end])) {
            ++name_end;
        }
        const std::string_view name = line.substr(0, name_end);
        if (name == "%define") {
            if (!file.rules.empty()) {
                return file_diagnostic{line_number, first_column,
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
            // A lone %define leaves the name empty, and a name with nothing behind it puts
            // pattern_start at the end of the line; both get the same message.
            if (def_name.empty() || pattern_start == line.size()) {
                return file_diagnostic{
                    line_number, first_column,
                    "a definition needs a name and a pattern: %define digit [0-9]"};
            }
            // Only the shape of the name is checked. Unlike a rule name, it may be a keyword or
            // start with '_'.
            if (!is_identifier(def_name)) {
                return file_diagnostic{line_number, first_column,
                                       "definition name '" + std::string(def_name) +
                                           "' is not a letter or '_' followed by letters, digits "
                                           "or '_'"};
            }
            if (auto earlier = definition_line_of.find(def_name);
                earlier != definition_line_of.end()) {
                return file_diagnostic{line_number, first_column,
                                       "definition '" + std::string(def_name) +
                                           "' is defined twice, first on line " +
                                           std::to_string(earlier->second)};
            }
            auto pattern = read_pattern(line, pattern_start, line_number, start);
            if (auto *d = std::get_if<file_diagnostic>(&pattern)) {
                return *d;
            }
            // The name is recorded only once the pattern has been accepted, just before the
            // definition itself is stored.
            definition_line_of.emplace(def_name, line_number);
            file.definitions.push_back(
                {std::string(def_name), std::string(std::get<std::string_view>(pattern)),
                 line_number, first_column + static_cast<int>(pattern_start)});
            continue;
        }
        if (name == "%inclusive" || name == "%exclusive") {
            if (!file.rules.empty()) {
                return file_diagnostic{
                    line_number, first_column,
                    "start conditions are declared before the first rule (line " +
                        std::to_string(file.rules.front().line) + ")"};
            }
            const auto names = words_from(line, name_end);
            if (names.empty()) {
                return file_diagnostic{line_number, first_column,
                                       std::string(name) + " needs the names of its conditions"};
            }
            // Each condition is stored as soon as it is checked, so the lookup also catches a name
            // given twice on one line. Their order over all such lines fixes their numbers.
            for (const std::string_view c : names) {
                if (c.starts_with('#')) {
                    break;
                }
                if (!is_identifier(c)) {
                    return file_diagnostic{line_number, first_column,
                                           "condition name '" + std::string(c) +
                                               "' is not a C identifier"};
                }
                if (condition_number(file, c) >= 0) {
                    return file_diagnostic{line_number, first_column,
                                           "condition '" + std::string(c) +
                                               "' is declared twice (or is 'initial')"};
                }
                file.conditions.push_back({std::string(c), name == "%exclusive", line_number});
            }
            continue;
        }
        if (name == "%end-of-input") {
            // Here words leaves out the directive itself: words[0] is the condition, words[1] the
            // rule's name, and a third word may only begin a comment. Unlike the declarations,
            // this line may also stand after rules.
            const auto words = words_from(line, name_end);
            if (words.size() < 2 || (words.size() > 2 && !words[2].starts_with('#'))) {
                return file_diagnostic{line_number, first_column,
                                       "an end-of-input rule names its condition and itself: "
                                       "%end-of-input CONDITION NAME"};
            }
            const int c = condition_number(file, words[0]);
            if (c < 0) {
                return file_diagnostic{line_number, first_column,
                                       "no condition is named '" + std::string(words[0]) +
                                           "': declare it with %inclusive or %exclusive"};
            }
            if (auto problem = rule_name_problem(words[1])) {
                return file_diagnostic{line_number, first_column, *problem};
            }
            // A condition may have one end-of-input rule at most, and the numbers are compared, so
            // "initial" is covered as 0.
            for (const end_of_input_line &e : file.end_of_input) {
                if (e.condition == c) {
                    return file_diagnostic{line_number, first_column,
                                           "condition '" + std::string(words[0]) +
                                               "' has an end-of-input rule already, on line " +
                                               std::to_string(e.line)};
                }
            }
            if (auto earlier = first_line_of.find(words[1]); earlier != first_line_of.end()) {
                return file_diagnostic{line_number, first_column,
                                       "rule name '" + std::string(words[1]) +
                                           "' is used twice, first on line " +
                                           std::to_string(earlier->second)};
            }
            first_line_of.emplace(words[1], line_number);
            file.end_of_input.push_back({std::string(words[1]), c, line_number});
            continue;
        }
        // Only blanks may follow; with anything else on the line, the test for unknown directives
        // below catches it.
        if (name == "%utf8" && skip_blanks(line, name_end) == line.size()) {
            if (!file.rules.empty()) {
                return file_diagnostic{line_number, first_column,
                                       "%utf8 must stand before the first rule"};
            }
            file.utf8 = true;
            continue;
        }
        if (name.starts_with('%')) {
            return file_diagnostic{line_number, first_column,
                                   "unknown directive '" + std::string(name) +
                                       "': the directives are %define, %inclusive, %exclusive, "
                                       "%end-of-input and %utf8"};
        }

        // A list of conditions first: "<a,b>" or "<*>", blanks after it allowed.
        std::uint64_t active = 0;
        // Without a list the first word is the rule's name and active stays 0. With one, the name
        // is looked for again behind the '>'.
        std::string_view name_of_rule = name;
        std::size_t after_name = name_end;
        if (name.starts_with('<')) {
            // The whole line is searched and not just its first word, since the name may follow
            // the '>' with no blank between them.
            const std::size_t close = line.find('>');
            if (close == std::string_view::npos) {
                return file_diagnostic{line_number, first_column,
                                       "a list of conditions is closed by '>': <a,b>name pattern"};
            }
            std::string_view list = line.substr(1, close - 1);
            if (list == "*") {
                // Sets one bit for "initial" and one for each declared condition: with two
                // declared, (1 << 3) - 1 is 7. From 63 conditions on, the shift would be by 64 or
                // more, which is undefined for a 64-bit value, so all bits are set directly.
                active = file.conditions.size() + 1 >= 64
                             ? ~std::uint64_t{0}
                             : (std::uint64_t{1} << (file.conditions.size() + 1)) - 1;
            } else {
                while (true) {
                    const std::size_t comma = list.find(',');
                    const std::string_view c = list.substr(0, comma);
                    // Names are not trimmed, so a blank next to a comma makes the lookup fail, and
                    // so does the empty name in <> or after a trailing comma.
                    const int number = condition_number(file, c);
                    if (number < 0) {
                        return file_diagnostic{line_number, first_column,
                                               "no condition is named '" + std::string(c) +
                                                   "': declare it with %inclusive or %exclusive"};
                    }
                    // With b as the second declared condition, <initial,b> sets bits 0 and 2,
                    // which gives 5. Naming a condition twice makes no difference.
                    active |= std::uint64_t{1} << number;
                    if (comma == std::string_view::npos) {
                        break;
                    }
                    list.remove_prefix(comma + 1);
                }
            }
            const std::size_t name_start = skip_blanks(line, close + 1);
            after_name = name_start;
            while (after_name < line.size() && !is_blank(line[after_name])) {
                ++after_name;
            }
            name_of_rule = line.substr(name_start, after_name - name_start);
        }
        const std::string_view rule_name = name_of_rule;
        // Both views point into the same text, so their distance is the offset of the name: in
        // "<a>x p" it is 3, and x is in column 4.
        const int name_column = first_column + static_cast<int>(rule_name.data() - line.data());
        const std::size_t pattern_start = skip_blanks(line, after_name);
        // This comes before the other checks, so a missing name, as in a line that ends after its
        // '>', is reported here as no identifier.
        if (auto problem = rule_name_problem(rule_name)) {
            return file_diagnostic{line_number, name_column, *problem};
        }
        // The names of rules become members of the table-set type, and a C++ class cannot have a
        // static data member with its own name.
        if (rule_name == type_name) {
            return file_diagnostic{line_number, name_column,
                                   "rule name '" + std::string(rule_name) +
                                       "' is the name of the table-set type"};
        }
        if (auto earlier = first_line_of.find(rule_name); earlier != first_line_of.end()) {
            return file_diagnostic{line_number, name_column,
                                   "rule name '" + std::string(rule_name) +
                                       "' is used twice, first on line " +
                                       std::to_string(earlier->second)};
        }
        if (pattern_start == line.size()) {
            return file_diagnostic{line_number, name_column,
                                   "rule '" + std::string(rule_name) + "' has no pattern"};
        }
        auto pattern = read_pattern(line, pattern_start, line_number, start);
        if (auto *d = std::get_if<file_diagnostic>(&pattern)) {
            return *d;
        }
        // Reached only when every check has passed. The position in file.rules is the rule's
        // number less one, so the order of the lines matters and must be kept.
        first_line_of.emplace(rule_name, line_number);
        file.rules.push_back({std::string(rule_name),
                              std::string(std::get<std::string_view>(pattern)), line_number, active,
                              name_column, first_column + static_cast<int>(pattern_start)});
    }
    // Text with no rules in it is not an error here: the result then has an empty list of rules.
    return file;
}

}  // namespace rules_tool
