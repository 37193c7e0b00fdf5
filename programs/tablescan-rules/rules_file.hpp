// Reading a rules file: one rule a line, a rule name, blanks, then the pattern to the end of the
// line. Blank lines and lines whose first non-blank byte is '#' are skipped, and so are
// directives, whose first is '%' (rules_directives.hpp); trailing blanks and a carriage return
// are dropped from the pattern, except a blank that a backslash escapes.
#ifndef TABLESCAN_RULES_TOOL_RULES_FILE_HPP
#define TABLESCAN_RULES_TOOL_RULES_FILE_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rules_tool {

struct rule_line {
    std::string name;        // the rule name as written
    std::string pattern;     // the pattern, without trailing blanks and carriage return
    int line = 0;            // the line it stands on, from 1
    int name_column = 0;     // the byte of the line where the name starts, from 1
    int pattern_column = 0;  // and where the pattern starts
};

// What is wrong with a rules file, at a line and the byte of it where the problem lies, both
// from 1; line 0 and column 0 for the whole file.
struct file_diagnostic {
    int line = 0;
    int column = 0;
    std::string message;
};

// The largest rules file read: far beyond what the tables' limits let compile, and refused
// before it is kept.
constexpr std::size_t max_rules_file_size = std::size_t{8} << 20;

// The rules of a file's contents in the order written, or the first problem found: a line
// with a name and no pattern, or a name that may not be used (rule_names.hpp). type_name is the
// last component of the table-set type's name, which a rule may not take either.
std::variant<std::vector<rule_line>, file_diagnostic> read_rules(std::string_view contents,
                                                                 std::string_view type_name);

}  // namespace rules_tool

#endif
