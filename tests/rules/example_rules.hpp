// The rule lists of the example scanners: a config-file tokenizer and a JSON tokenizer.
#ifndef TESTS_RULES_EXAMPLE_RULES_HPP
#define TESTS_RULES_EXAMPLE_RULES_HPP

#include <array>
#include <string_view>

namespace rules_test {

struct config_rules {
    static constexpr std::array<std::string_view, 7> patterns = {
        "[A-Za-z_][A-Za-z0-9_]*",   // 1 identifier
        "=",                        // 2
        R"(\"([^\"\\\n]|\\.)*\")",  // 3 string with escapes
        "[0-9]+",                   // 4 integer
        "#[^\n]*",                  // 5 comment
        "[ \t]+",                   // 6 blanks
        "\n",                       // 7 newline
    };
    static constexpr std::array<std::string_view, 8> names = {
        "identifier", "equals", "string", "integer", "comment", "blanks", "newline", "other"};
};

struct json_rules {
    static constexpr std::array<std::string_view, 12> patterns = {
        "\\{",
        "\\}",
        "\\[",
        "\\]",
        ":",
        ",",
        R"(\"([^\"\\\x00-\x1f]|\\[\"\\/bfnrt]|\\u[0-9A-Fa-f]{4})*\")",
        R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)",
        "true",
        "false",
        "null",
        "[ \t\r\n]+"};
    static constexpr std::array<std::string_view, 13> names = {
        "begin-object", "end-object", "begin-array", "end-array", "colon",  "comma", "string",
        "number",       "true",       "false",       "null",      "blanks", "other"};
};

}  // namespace rules_test

#endif
