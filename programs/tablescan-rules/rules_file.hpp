// Reading a rules file: one rule or named definition a line. A rule is a rule name, blanks, then
// its pattern; a definition is "%define", blanks, its name, blanks, then its pattern. A pattern
// ends at the first blank that is neither escaped, nor quoted, nor inside a byte set; after it
// the line may hold a '#' comment and nothing else. Blank lines and lines whose first non-blank
// byte is '#' are skipped; a carriage return at the end of a line is dropped.
#ifndef TABLESCAN_RULES_TOOL_RULES_FILE_HPP
#define TABLESCAN_RULES_TOOL_RULES_FILE_HPP

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rules_tool {

struct rule_line {
    std::string name;     // the rule name as written
    std::string pattern;  // the pattern alone
    int line = 0;         // the line it stands on, from 1
};

// "%define name pattern": {name} in later definitions and rules stands for pattern.
struct definition_line {
    std::string name;
    std::string pattern;
    int line = 0;
};

struct rules_file {
    std::vector<rule_line> rules;              // in the order written
    std::vector<definition_line> definitions;  // in the order written
};

// What is wrong with a rules file, at a line; offset from 1 in the pattern, or 0.
struct file_diagnostic {
    int line = 0;
    int offset = 0;
    std::string message;
};

// The rules and definitions of a file's contents, or the first problem found: a line with a
// name and no pattern, text after a pattern, a name that may not be used (rule_names.hpp), a
// definition's name used twice. type_name is the last component of the table-set type's name,
// which a rule may not take either.
std::variant<rules_file, file_diagnostic> read_rules(std::string_view contents,
                                                     std::string_view type_name);

}  // namespace rules_tool

#endif
