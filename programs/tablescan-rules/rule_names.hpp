// Which names a rule may take: each becomes a static constexpr member of the generated table-set
// type, so it must be a C identifier that is no keyword of C or C++, does not start with '_'
// (reserved in many places), is not a member the table-set format already has, and is no macro
// that the compiler or the headers of a scanner define (listed from the compiler at build time).
#ifndef TABLESCAN_RULES_TOOL_RULE_NAMES_HPP
#define TABLESCAN_RULES_TOOL_RULE_NAMES_HPP

#include <optional>
#include <string>
#include <string_view>

namespace rules_tool {

bool is_identifier(std::string_view name);
bool is_keyword(std::string_view name);

// Why name may not be a rule name, or nothing when it may; duplicates are checked by the caller.
std::optional<std::string> rule_name_problem(std::string_view name);

// Why name may not be the table-set type's name (a C++ name, qualified with :: if wished), or
// nothing when it may: no part is a keyword or such a macro, the first part is no name those
// headers declare in the global namespace, and the last is no member of the format.
std::optional<std::string> type_name_problem(std::string_view name);

}  // namespace rules_tool

#endif
