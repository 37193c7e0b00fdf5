// The rules of a file through the rule compiler: the tables, or the first diagnostic placed at
// the rule's line, with rules named by their names rather than their numbers. With a dump, the
// passes' products are handed to it as they are made.
#ifndef TABLESCAN_RULES_TOOL_COMPILE_RULES_HPP
#define TABLESCAN_RULES_TOOL_COMPILE_RULES_HPP

#include <variant>
#include <vector>

#include "header_writer.hpp"
#include "pass_dump.hpp"
#include "rules_file.hpp"
#include "tablescan/rules/utf8_pattern.hpp"

namespace rules_tool {

std::variant<table_data, file_diagnostic> compile_rules(const rules_file &file,
                                                        const pass_dump *dump = nullptr);

}  // namespace rules_tool

#endif
