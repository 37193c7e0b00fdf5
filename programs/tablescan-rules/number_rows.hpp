// The body of a C++ array initializer written as rows of numbers: the one layout of every table
// the headers of tablescan-rules hold.
#ifndef TABLESCAN_RULES_TOOL_NUMBER_ROWS_HPP
#define TABLESCAN_RULES_TOOL_NUMBER_ROWS_HPP

#include <cstddef>
#include <ostream>
#include <string_view>
#include <type_traits>

namespace rules_tool {

// Writes values per_line to a row, each row on a line of its own after indent, each value
// followed by a comma; bools as true and false, integers as numbers whatever their width. The
// line after the last row is the caller's to start.
template <class Values>
void write_number_rows(std::ostream &out, const Values &values, std::size_t per_line,
                       std::string_view indent)
{
    using value_type = typename Values::value_type;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % per_line == 0) {
            out << '\n' << indent;
        } else {
            out << ' ';
        }
        if constexpr (std::is_same_v<value_type, bool>) {
            out << (values[i] ? "true" : "false");
        } else {
            out << static_cast<long long>(values[i]);
        }
        out << ',';
    }
}

}  // namespace rules_tool

#endif
