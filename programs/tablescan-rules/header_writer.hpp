// Writing a compiled rule set as a self-contained C++ header: one struct, the table-set type,
// with a constant per rule name, every table as constexpr data, so that including it costs the
// compiler no more than reading the numbers, and yy_rule_name, the rules' names by number.
#ifndef TABLESCAN_RULES_TOOL_HEADER_WRITER_HPP
#define TABLESCAN_RULES_TOOL_HEADER_WRITER_HPP

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rules_file.hpp"
#include "tablescan/rules/compile.hpp"

namespace rules_tool {

// Every parameter and table of a table set, as the rule compiler gives them.
using table_data = tablescan::rules::compiled_tables;

// Writes the header defining type_name (qualified names open their namespaces) for rules, read
// from source_name, compiled into tables.
void write_header(std::ostream &out, std::string_view type_name, std::string_view source_name,
                  const rules_file &file, const table_data &tables);

}  // namespace rules_tool

#endif
