#include "rule_names.hpp"

#include <algorithm>
#include <iterator>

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

// The members every table set has (tablescan/table_set.hpp), and those the generated type adds.
constexpr std::string_view table_set_members[] = {
    "num_rules", "num_classes", "last_state", "jam_state", "jam_base", "template_threshold",
    "nul_class", "yy_ec", "yy_meta", "yy_base", "yy_def", "yy_nxt", "yy_chk", "yy_accept",
    "yy_acclist", "yy_rule_can_match_eol", "yy_rule_name", "num_conditions", "conditions",
    "line_starts", "yy_rule_trail",
};

// Macros of the C headers that a scanner includes with the runtime's (<stdio.h>, <stdint.h>,
// <stddef.h>): a member of that name would be rewritten by the preprocessor. The limits and
// constant macros of <stdint.h> are matched by their form (is_stdint_macro).
constexpr std::string_view library_macros[] = {
    "NULL", "EOF", "BUFSIZ", "FILENAME_MAX", "FOPEN_MAX", "L_tmpnam", "TMP_MAX", "SEEK_SET",
    "SEEK_CUR", "SEEK_END", "stdin", "stdout", "stderr", "offsetof", "errno", "assert",
};
// clang-format on

// The limit and constant macros of <stdint.h>: [U]INT{8,16,32,64}_{MAX,MIN,C} with _LEAST and
// _FAST forms, [U]INTPTR_ and [U]INTMAX_ forms, and PTRDIFF_, SIG_ATOMIC_, SIZE_, WCHAR_, WINT_.
bool is_stdint_macro(std::string_view name)
{
    for (const std::string_view stem : {"PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT"}) {
        if (name.starts_with(stem) &&
            (name.substr(stem.size()) == "_MAX" || name.substr(stem.size()) == "_MIN")) {
            return true;
        }
    }
    if (name.starts_with("U")) {
        name.remove_prefix(1);
    }
    if (!name.starts_with("INT")) {
        return false;
    }
    name.remove_prefix(3);
    for (const std::string_view kind : {"_LEAST", "_FAST"}) {
        if (name.starts_with(kind)) {
            name.remove_prefix(kind.size());
        }
    }
    for (const std::string_view width : {"8", "16", "32", "64", "PTR", "MAX"}) {
        if (name.starts_with(width)) {
            const std::string_view rest = name.substr(width.size());
            return rest == "_MAX" || rest == "_MIN" || rest == "_C";
        }
    }
    return false;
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

// The name between single quotes, built up in place: gcc 12 at -O3 warns falsely (-Wrestrict)
// on a literal joined to a temporary string.
static std::string in_quotes(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    quoted += name;
    quoted += '\'';
    return quoted;
}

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
    if (std::find(std::begin(table_set_members), std::end(table_set_members), name) !=
        std::end(table_set_members)) {
        return "rule name " + quoted + " is taken by a member of the table set";
    }
    if (std::find(std::begin(library_macros), std::end(library_macros), name) !=
            std::end(library_macros) ||
        is_stdint_macro(name)) {
        return "rule name " + quoted + " is a macro of the C library";
    }
    return std::nullopt;
}

std::optional<std::string> type_name_problem(std::string_view name)
{
    const std::string quoted = in_quotes(name);
    std::string_view rest = name;
    for (;;) {
        const auto colons = rest.find("::");
        const std::string_view part = rest.substr(0, colons);
        if (!is_identifier(part) || is_keyword(part)) {
            return "type name " + quoted + " is not a C++ name (identifiers joined by ::)";
        }
        if (colons == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(colons + 2);
    }
}

}  // namespace rules_tool
