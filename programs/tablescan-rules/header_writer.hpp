// Writing a compiled rule set as a self-contained C++ header: one struct, the table-set type,
// with a constant per rule name, every table as constexpr data, so that including it costs the
// compiler no more than reading the numbers, and yy_rule_name, the rules' names by number.
#ifndef TABLESCAN_RULES_TOOL_HEADER_WRITER_HPP
#define TABLESCAN_RULES_TOOL_HEADER_WRITER_HPP

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rules_file.hpp"

namespace rules_tool {

// Every parameter and table of a table set, as tablescan/table_set.hpp describes them.
struct table_data {
    int num_rules = 0;
    int num_classes = 0;
    int last_state = 0;
    int jam_state = 0;
    int jam_base = 0;
    int template_threshold = 0;
    int nul_class = 0;
    std::vector<std::int32_t> yy_ec, yy_meta, yy_rule_can_match_eol;
    std::vector<std::int16_t> yy_base, yy_def, yy_nxt, yy_chk, yy_accept, yy_acclist;
};

// Writes the header defining type_name (qualified names open their namespaces) for rules, read
// from source_name, compiled into tables.
void write_header(std::ostream &out, std::string_view type_name, std::string_view source_name,
                  const std::vector<rule_line> &rules, const table_data &tables);

}  // namespace rules_tool

#endif
