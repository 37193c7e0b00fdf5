#include "rule_names.hpp"

#include <algorithm>
#include <iterator>
#include <span>

namespace rules_tool {
namespace {

// The keywords of C (to C23) and C++ (to C++20), and the alternative operator spellings, which
// C++ treats as keywords. The reserved spellings that start with '_' are excluded by that rule.
// clang-format off
constexpr std::string_view keywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
    "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};

// The members every table set has (tablescan/table_set.hpp), and those the generated type adds:
// the names array, the conditions and trailing context, and for a large set the written
// automaton with its two types.
constexpr std::string_view table_set_members[] = {
    "num_rules", "num_classes", "last_state", "jam_state", "jam_base", "template_threshold",
    "nul_class", "yy_ec", "yy_meta", "yy_base", "yy_def", "yy_nxt", "yy_chk", "yy_accept",
    "yy_acclist", "yy_rule_can_match_eol", "yy_rule_name", "num_conditions", "conditions",
    "line_starts", "yy_rule_trail", "yy_dense", "yy_dense_automaton", "yy_run_lanes",
};

// clang-format on

// header_macros and header_globals, sorted: the names the compiler and the headers of a
// generated scanner define, listed at build time by list_header_names.
#include "header_names.inc"

bool listed(std::span<const std::string_view> sorted, std::string_view name)
{
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

bool is_member_of_the_format(std::string_view name)
{
    return std::find(std::begin(table_set_members), std::end(table_set_members), name) !=
           std::end(table_set_members);
}

bool is_letter_or_underscore(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

bool is_identifier(std::string_view name)
{
    if (name.empty() || !is_letter_or_underscore(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return is_letter_or_underscore(c) || (c >= '0' && c <= '9'); });
}

bool is_keyword(std::string_view name)
{
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

// The name between single quotes, control bytes and bytes past ASCII written as \xHH so that a
// message stays one line of text. Built up in place: gcc 12 at -O3 warns falsely (-Wrestrict)
// on a literal joined to a temporary string.
static std::string in_quotes(std::string_view name)
{
    constexpr char hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            quoted += '\\';
            quoted += 'x';
            quoted += hex[byte >> 4];
            quoted += hex[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

static constexpr std::string_view macro_problem =
    " is a macro of the compiler or of the headers a scanner includes";

std::optional<std::string> rule_name_problem(std::string_view name)
{
    const std::string quoted = in_quotes(name);
    if (!is_identifier(name)) {
        return "rule name " + quoted + " is not a C identifier";
    }
    if (name.front() == '_') {
        return "rule name " + quoted + " starts with '_'";
    }
    if (is_keyword(name)) {
        return "rule name " + quoted + " is a C or C++ keyword";
    }
    if (is_member_of_the_format(name)) {
        return "rule name " + quoted + " is taken by a member of the table set";
    }
    if (listed(header_macros, name)) {
        return "rule name " + quoted + std::string(macro_problem);
    }
    return std::nullopt;
}

std::optional<std::string> type_name_problem(std::string_view name)
{
    const std::string quoted = in_quotes(name);
    std::string_view rest = name;
    bool first = true;
    for (;;) {
        const auto colons = rest.find("::");
        const std::string_view part = rest.substr(0, colons);
        if (!is_identifier(part) || is_keyword(part)) {
            return "type name " + quoted + " is not a C++ name (identifiers joined by ::)";
        }
        // The part named on its own when the name has more than one.
        const std::string which =
            part.size() == name.size() ? quoted : quoted + ": " + in_quotes(part);
        if (listed(header_macros, part)) {
            return "type name " + which + std::string(macro_problem);
        }
        // The first part is declared in the global namespace, where the headers declare theirs;
        // a namespace of theirs (std, tablescan) is no place for it either.
        if (first && listed(header_globals, part)) {
            return "type name " + which + " is declared by the headers a scanner includes";
        }
        if (colons == std::string_view::npos) {
            // A member may not have its class's name.
            if (is_member_of_the_format(part)) {
                return "type name " + which + " is taken by a member of the table set";
            }
            return std::nullopt;
        }
        first = false;
        rest.remove_prefix(colons + 2);
    }
}

}  // namespace rules_tool
