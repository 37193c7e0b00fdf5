// The rule lists of the example scanners: config-file tokenizers, a small one and one of the
// size real config formats have, TOML's tokens and a JSON tokenizer.
#ifndef TESTS_RULES_EXAMPLE_RULES_HPP
#define TESTS_RULES_EXAMPLE_RULES_HPP

#include <array>
#include <string_view>

namespace rules_test {

// Supplies rule lists as types, each with a patterns array that rule_tables compiles and a names
// array that the example scanner prints from. A rule's number is its position counted from 1, and
// its name is names[number - 1]. The longest match wins and a tie goes to the earlier pattern, so
// order within a list matters. A pattern added or moved needs the same change in names, whose last
// entry, "other", serves the catch-all.
struct config_rules {
    // A string can't cross a line, as neither a plain character nor "." after a backslash matches
    // a newline. An unclosed quote therefore falls to the catch-all: "ab without its end gives
    // other, then identifier.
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

// Sections, keys, two keywords, strings, numbers, arrays and comments.
struct settings_rules {
    // The keywords stand before the key pattern to win ties: "true" is the keyword, while
    // "trueish" is longer as a key. Length settles the rest: "[a.b]" is a section rather than
    // open, and "1.5" a float rather than the integer "1".
    static constexpr std::array<std::string_view, 14> patterns = {
        "true",
        "false",
        R"(\[[A-Za-z_][A-Za-z0-9_.]*\])",
        "[A-Za-z_][A-Za-z0-9_]*",
        "=",
        R"(\"([^\"\\\n]|\\.)*\")",
        R"([-+]?[0-9]+\.[0-9]+([eE][-+]?[0-9]+)?)",
        "[-+]?[0-9]+",
        R"(\[)",
        R"(\])",
        ",",
        R"(#[^\n]*)",
        R"([ \t]+)",
        R"(\n)"};
    static constexpr std::array<std::string_view, 15> names = {
        "true", "false", "section", "key",     "equals", "string",  "float", "integer",
        "open", "close", "comma",   "comment", "blanks", "newline", "other"};
};

// TOML's tokens: keywords, dates and times, numbers in four bases, bare keys, the four string
// kinds and strings left open, punctuation. 30 rules, 129 states.
struct toml_rules {
    // Dates and numbers must stay ahead of the bare-key pattern, which matches many of them at the
    // same length: "1979-05-27" and "42" would otherwise be bare keys. A closed string is one
    // character longer than its open form and so wins over it. The long-string body allows at most
    // two quotes in a row before another character, so a match can't run past the first closing
    // triple.
    static constexpr std::array<std::string_view, 30> patterns = {
        "true",
        "false",
        "[-+]?inf",
        "[-+]?nan",
        R"([0-9]{4}-[0-9]{2}-[0-9]{2}[Tt ][0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?([Zz]|[-+][0-9]{2}:[0-9]{2}))",
        R"([0-9]{4}-[0-9]{2}-[0-9]{2}[Tt ][0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?)",
        R"([0-9]{4}-[0-9]{2}-[0-9]{2})",
        R"([0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?)",
        R"([-+]?(0|[1-9](_?[0-9])*)(\.[0-9](_?[0-9])*([eE][-+]?[0-9](_?[0-9])*)?|[eE][-+]?[0-9](_?[0-9])*))",
        R"([-+]?(0|[1-9](_?[0-9])*))",
        R"(0x[0-9A-Fa-f](_?[0-9A-Fa-f])*)",
        R"(0o[0-7](_?[0-7])*)",
        R"(0b[01](_?[01])*)",
        R"([A-Za-z0-9_-]+)",
        R"(\"([^\"\\\n]|\\([\"\\bfnrt]|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}))*\")",
        R"(\"\"\"(\"?\"?([^\"\\]|\\(.|\n)))*\"\"\")",
        R"('[^'\n]*')",
        R"('''('?'?[^'])*''')",
        R"(\"([^\"\\\n]|\\.)*)",
        R"('[^'\n]*)",
        "=",
        R"(\.)",
        ",",
        R"(\[)",
        R"(\])",
        R"(\{)",
        R"(\})",
        R"(#[^\n]*)",
        R"([ \t]+)",
        R"(\r?\n)"};
    static constexpr std::array<std::string_view, 31> names = {
        "true",        "false",       "inf",          "nan",          "offset-time",
        "local-time",  "local-date",  "time",         "float",        "integer",
        "hex",         "octal",       "binary",       "bare-key",     "string",
        "long-string", "literal",     "long-literal", "open-string",  "open-literal",
        "equals",      "dot",         "comma",        "open-bracket", "close-bracket",
        "open-brace",  "close-brace", "comment",      "blanks",       "newline",
        "other"};
};

struct json_rules {
    // A number has no leading zeros, so "012" gives two number tokens, "0" and "12". With no
    // identifier rule, "truex" is true, then other.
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
