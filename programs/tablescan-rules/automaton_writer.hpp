// The dense automaton of a table set too large for the token loop to expand when compiled,
// written into the set's header as constant data (the members tablescan/written_automaton.hpp
// describes), so that no scan has it to fill from the compressed tables.
#ifndef TABLESCAN_RULES_TOOL_AUTOMATON_WRITER_HPP
#define TABLESCAN_RULES_TOOL_AUTOMATON_WRITER_HPP

#include <ostream>

#include "tablescan/rules/compile.hpp"

namespace rules_tool {

// Whether a header of these tables carries the dense automaton: the token loop expands smaller
// sets when compiled, with tables of its own besides.
bool writes_dense_automaton(const tablescan::rules::compiled_tables &tables);

// Writes the members, indented as members of the table-set struct.
void write_dense_automaton(std::ostream &out, const tablescan::rules::compiled_tables &tables);

}  // namespace rules_tool

#endif
