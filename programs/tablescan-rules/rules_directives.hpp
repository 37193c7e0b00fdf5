// The directives of a rules file: lines whose first non-blank byte is '%', standing before the
// first rule. One is known, "%utf8", which reads every pattern of the file in UTF-8 mode.
#ifndef TABLESCAN_RULES_TOOL_RULES_DIRECTIVES_HPP
#define TABLESCAN_RULES_TOOL_RULES_DIRECTIVES_HPP

#include <string_view>
#include <variant>

#include "rules_file.hpp"
#include "tablescan/rules/utf8_pattern.hpp"

namespace rules_tool {

// How the file's patterns are read, or the first directive that is unknown or stands after a
// rule.
std::variant<tablescan::rules::encoding, file_diagnostic>
read_directives(std::string_view contents);

}  // namespace rules_tool

#endif
