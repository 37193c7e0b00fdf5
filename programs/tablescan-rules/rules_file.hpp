// Reading a rules file: one rule a line, a rule name, blanks, then the pattern to the end of the
// line. Blank lines and lines whose first non-blank byte is '#' are skipped, and so are
// directives, whose first is '%' (rules_directives.hpp); trailing blanks and a carriage return
// are dropped from the pattern.
#ifndef TABLESCAN_RULES_TOOL_RULES_FILE_HPP
#define TABLESCAN_RULES_TOOL_RULES_FILE_HPP

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rules_tool {

struct rule_line {
    std::string name;     // the rule name as written
    std::string pattern;  // the pattern, without trailing blanks and carriage return
    int line = 0;         // the line it stands on, from 1
};

// What is wrong with a rules file, at a line; offset from 1 in the pattern, or 0.
struct file_diagnostic {
    int line = 0;
    int offset = 0;
    std::string message;
};

// The rules of a file's contents in the order written, or the first problem found: a line
// with a name and no pattern, or a name that may not be used (rule_names.hpp). type_name is the
// last component of the table-set type's name, which a rule may not take either.
std::variant<std::vector<rule_line>, file_diagnostic> read_rules(std::string_view contents,
                                                                 std::string_view type_name);

}  // namespace rules_tool

#endif
