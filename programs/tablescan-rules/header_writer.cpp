/*
 * Prints a table set as one self-contained C++ header: a comment listing the rules, a guard, and a
 * struct of constexpr members, inside a namespace when the type name has one. write_header() sends
 * everything to the stream in a single pass, and the helpers above it format the guard, comment
 * text and arrays. A rule's number is its index in the file plus 1 wherever it appears, in the
 * comment, the constants and the name table, so these must stay in step. Some members are written
 * only for sets that need them.
 */
#include "header_writer.hpp"

#include <cstddef>
#include <span>
#include <string>

#include "automaton_writer.hpp"
#include "number_rows.hpp"

namespace rules_tool {
namespace {

// The include guard: each part of the type's name preceded by its length, so that no two names
// share a guard (json::tokens gives 4_json_6_tokens, json_tokens 11_json_tokens) and case stays.
std::string guard_of(std::string_view type_name)
{
    std::string guard = "TABLESCAN_RULES_";
    for (;;) {
        const auto colons = type_name.find("::");
        // With no "::" left, colons is npos and substr takes all the rest, so the last part goes
        // through the same steps before the return below.
        const std::string_view part = type_name.substr(0, colons);
        guard += std::to_string(part.size());
        guard += '_';
        guard += part;
        guard += '_';
        if (colons == std::string_view::npos) {
            return guard + "HPP";
        }
        type_name.remove_prefix(colons + 2);
    }
}

// A comment line may not continue onto the next one: a pattern that ends in a backslash would.
std::string comment_safe(std::string_view text)
{
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 0x20 || byte >= 0x7f ? '?' : c;
    }
    // The added words leave a parenthesis as the last character, so the compiler does not splice
    // the next line onto the comment.
    if (!safe.empty() && safe.back() == '\\') {
        safe += " (ends in a backslash)";
    }
    return safe;
}

// The size in the type comes from the values, so it cannot differ from what is printed. An empty
// array is closed on the line it was opened on.
template <class Numbers>
void write_array(std::ostream &out, std::string_view element, std::string_view name,
                 const Numbers &values)
{
    out << "    static constexpr std::array<" << element << ", " << values.size() << "> " << name
        << " = {";
    write_number_rows(out, values, 16, "        ");
    out << (values.empty() ? "};\n" : "\n    };\n");
}

// yy_ec as a 16 x 16 grid, row = high nibble, column = low nibble.
void write_classes(std::ostream &out, std::span<const std::int32_t> classes)
{
    constexpr char hex[] = "0123456789ABCDEF";
    out << "    static constexpr std::array<std::int32_t, " << classes.size() << "> yy_ec = {\n"
        << "      //";
    // The first heading is one character narrower since no comma comes before it; after that each
    // column is four wide, like the numbers below.
    for (std::size_t column = 0; column < 16; ++column) {
        out << (column == 0 ? " _" : "  _") << hex[column];
    }
    out << '\n';
    // Both loops also stop at the size, so a count that is no multiple of 16 ends in a short row.
    for (std::size_t row = 0; row * 16 < classes.size(); ++row) {
        out << "        ";
        for (std::size_t column = 0; column < 16 && row * 16 + column < classes.size(); ++column) {
            const auto value = std::to_string(classes[row * 16 + column]);
            // Sizes are unsigned, so the test is needed before the subtraction, which would wrap
            // for a number of four digits. 7 is written as "  7," and 128 as "128,".
            out << std::string(value.size() < 3 ? 3 - value.size() : 0, ' ') << value << ',';
        }
        out << "  // " << hex[row % 16] << "0\n";
    }
    out << "    };\n";
}

}  // namespace

void write_header(std::ostream &out, std::string_view type_name, std::string_view source_name,
                  const rules_file &file, const table_data &tables)
{
    const std::vector<rule_line> &rules = file.rules;
    // Only the last "::" separates the type from its namespace: a::b::tokens gives the namespace
    // a::b and the struct tokens. A name without one is written at global scope.
    const auto last_colons = type_name.rfind("::");
    const std::string_view space = last_colons == std::string_view::npos
                                       ? std::string_view{}
                                       : type_name.substr(0, last_colons);
    const std::string_view name =
        last_colons == std::string_view::npos ? type_name : type_name.substr(last_colons + 2);
    const std::string guard = guard_of(type_name);

    out << "// The table set " << type_name << ", written by tablescan-rules from "
        << comment_safe(source_name) << ".\n"
        << "// Rules, numbered from 1 in the order written; rule " << tables.num_rules
        << " is the catch-all rule (any one byte):\n";
    // Names and patterns are for the reader only, but patterns can hold any byte, so they go
    // through comment_safe().
    for (std::size_t i = 0; i < rules.size(); ++i) {
        out << "//   " << i + 1 << "  " << rules[i].name << "  " << comment_safe(rules[i].pattern)
            << '\n';
    }
    out << "#ifndef " << guard << "\n#define " << guard << "\n\n"
        << "#include <array>\n#include <cstdint>\n\n";
    if (!space.empty()) {
        out << "namespace " << space << " {\n\n";
    }
    out << "struct " << name << " {\n";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        out << "    static constexpr int " << rules[i].name << " = " << i + 1 << ";\n";
    }
    // These numbers lie above all rules. With num_rules 10, condition 0 has 12 and condition 1 has
    // 13; 11 is passed over.
    if (!file.end_of_input.empty()) {
        out << "    // End-of-input rules: the end-of-file actions of their conditions.\n";
        for (const end_of_input_line &e : file.end_of_input) {
            out << "    static constexpr int " << e.name << " = "
                << tables.num_rules + 2 + e.condition << ";\n";
        }
    }
    if (!file.conditions.empty()) {
        out << "    // The start conditions: yy_start is 1 + 2 x the condition.\n"
            << "    struct conditions {\n"
            << "        static constexpr int initial = 0;\n";
        // The listed conditions start at 1 because 0 is the initial one, which the file does not
        // list; the same one is added in num_conditions below.
        for (std::size_t c = 0; c < file.conditions.size(); ++c) {
            out << "        static constexpr int " << file.conditions[c].name << " = " << c + 1
                << ";\n";
        }
        out << "    };\n";
    }
    out << "    static constexpr int num_conditions = " << file.conditions.size() + 1 << ";\n";
    out << '\n'
        << "    static constexpr int num_rules = " << tables.num_rules << ";\n"
        << "    static constexpr int num_classes = " << tables.num_classes << ";\n"
        << "    static constexpr int last_state = " << tables.last_state << ";\n"
        << "    static constexpr int jam_state = " << tables.jam_state << ";\n"
        << "    static constexpr int jam_base = " << tables.jam_base << ";\n"
        << "    static constexpr int template_threshold = " << tables.template_threshold << ";\n"
        << "    static constexpr int nul_class = " << tables.nul_class << ";\n";
    // The member is left out rather than written as false, so code that uses the table set has to
    // test whether it exists. yy_rule_trail below is left out in the same way when empty.
    if (tables.line_starts) {
        out << "    // Rules anchored to line starts: each condition's second start state is "
               "theirs.\n"
            << "    static constexpr bool line_starts = true;\n";
    }
    out << '\n';
    write_classes(out, tables.yy_ec);
    write_array(out, "std::int32_t", "yy_meta", tables.yy_meta);
    write_array(out, "std::int16_t", "yy_base", tables.yy_base);
    write_array(out, "std::int16_t", "yy_def", tables.yy_def);
    write_array(out, "std::int16_t", "yy_nxt", tables.yy_nxt);
    write_array(out, "std::int16_t", "yy_chk", tables.yy_chk);
    write_array(out, "std::int16_t", "yy_accept", tables.yy_accept);
    write_array(out, "std::int16_t", "yy_acclist", tables.yy_acclist);
    write_array(out, "std::int32_t", "yy_rule_can_match_eol", tables.yy_rule_can_match_eol);
    if (!tables.yy_rule_trail.empty()) {
        out << "    // Trailing context by rule: > 0, the bytes of the match given back before the "
               "action;\n    // < 0, minus the length of the token.\n";
        write_array(out, "std::int32_t", "yy_rule_trail", tables.yy_rule_trail);
    }
    // The two extra entries are the empty ones at both ends, which let a rule number index the
    // array directly. Three rules make five entries, with the names at 1 to 3 and the catch-all
    // rule at 4.
    out << "\n    // The rules' names by number; the catch-all rule and entry 0 have none.\n"
        << "    static constexpr std::array<const char *, " << rules.size() + 2
        << "> yy_rule_name = {\n        \"\",\n";
    for (const rule_line &r : rules) {
        out << "        \"" << r.name << "\",\n";
    }
    out << "        \"\",\n    };\n";
    // This must come before the closing brace, as the dense automaton is made of members of the
    // same struct.
    if (writes_dense_automaton(tables)) {
        write_dense_automaton(out, tables);
    }
    out << "};\n";
    // The same test as at the opening, so that the braces pair up.
    if (!space.empty()) {
        out << "\n}  // namespace " << space << '\n';
    }
    out << "\n#endif\n";
}

}  // namespace rules_tool
