// Reading a rules file: one rule or directive a line. A rule is an optional list of start
// conditions ("<a,b>" or "<*>"), a rule name, blanks, then its pattern. The directives, before
// the first rule: "%define NAME PATTERN" (a named definition), "%inclusive NAMES" and
// "%exclusive NAMES" (start conditions), "%utf8" (every pattern and definition read in UTF-8
// mode), and "%end-of-input CONDITION NAME" (the end-of-input rule of a condition, anywhere). A
// pattern
// ends at the first blank that is neither escaped, nor quoted, nor inside a byte set; after it
// the line may hold a '#' comment and nothing else. Blank lines and lines whose first non-blank
// byte is '#' are skipped; a carriage return at the end of a line is dropped.
#ifndef TABLESCAN_RULES_TOOL_RULES_FILE_HPP
#define TABLESCAN_RULES_TOOL_RULES_FILE_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rules_tool {

struct rule_line {
    std::string name;          // the rule name as written
    std::string pattern;       // the pattern alone
    int line = 0;              // the line it stands on, from 1
    std::uint64_t active = 0;  // the conditions it names, bit c for condition c; 0: no list
    int name_column = 0;       // the byte of the line where the name starts, from 1
    int pattern_column = 0;    // and where the pattern starts
};

// A start condition, numbered from 1 in the order declared; 0 is "initial".
struct condition_line {
    std::string name;
    bool exclusive = false;
    int line = 0;
};

// The end-of-input rule of a condition: its name becomes the number of the condition's
// end-of-file action.
struct end_of_input_line {
    std::string name;
    int condition = 0;
    int line = 0;
};

// "%define name pattern": {name} in later definitions and rules stands for pattern.
struct definition_line {
    std::string name;
    std::string pattern;
    int line = 0;
    int pattern_column = 0;  // the byte of the line where the pattern starts, from 1
};

struct rules_file {
    std::vector<rule_line> rules;              // in the order written
    std::vector<definition_line> definitions;  // in the order written
    std::vector<condition_line> conditions;    // conditions 1 on
    std::vector<end_of_input_line> end_of_input;
    bool utf8 = false;  // %utf8: the patterns and definitions are read in UTF-8 mode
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

// The rules and definitions of a file's contents, or the first problem found: a line with a
// name and no pattern, text after a pattern, a name that may not be used (rule_names.hpp), a
// definition's name used twice. type_name is the last component of the table-set type's name,
// which a rule may not take either.
std::variant<rules_file, file_diagnostic> read_rules(std::string_view contents,
                                                     std::string_view type_name);

}  // namespace rules_tool

#endif
