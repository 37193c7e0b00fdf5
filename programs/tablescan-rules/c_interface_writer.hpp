// Writing the C interface to scanner objects of a table set: a C header declaring the object, its
// token and its functions under a prefix, and the C++ source that defines them over
// tablescan::scanner, so that a C program uses objects without writing C++.
#ifndef TABLESCAN_RULES_TOOL_C_INTERFACE_WRITER_HPP
#define TABLESCAN_RULES_TOOL_C_INTERFACE_WRITER_HPP

#include <optional>
#include <string>
#include <string_view>

#include "output_file.hpp"

namespace rules_tool {

// Why prefix cannot name the C interface's functions, or nothing when it can.
std::optional<std::string> c_prefix_problem(std::string_view prefix);

// Writes PREFIX.h and PREFIX.cpp beside the table-set header at header_path, for the table set
// type_name; each in full or not at all. False, with a message on standard error, when one
// cannot be written.
bool write_c_interface(const std::string &header_path, std::string_view type_name,
                       std::string_view prefix, const std::optional<file_identity> &rules_file);

}  // namespace rules_tool

#endif
