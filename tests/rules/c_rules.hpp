// A C tokenizer's rule list: a rule list of a real language's size, for the run-time route.
#ifndef TESTS_RULES_C_RULES_HPP
#define TESTS_RULES_C_RULES_HPP

#include <array>
#include <string_view>

namespace rules_test {

inline constexpr std::array<std::string_view, 107> c_patterns = {
    // Keywords.
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
    "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
    "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex",
    "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    // Identifiers; integer and floating literals with their suffixes.
    "[A-Za-z_][A-Za-z0-9_]*", "[1-9][0-9]*([uU](l|L|ll|LL)?|(l|L|ll|LL)[uU]?)?",
    "0[0-7]*([uU](l|L|ll|LL)?|(l|L|ll|LL)[uU]?)?",
    "0[xX][0-9A-Fa-f]+([uU](l|L|ll|LL)?|(l|L|ll|LL)[uU]?)?",
    "([0-9]+\\.[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[fFlL]?", "[0-9]+[eE][+-]?[0-9]+[fFlL]?",
    "0[xX]([0-9A-Fa-f]+\\.?[0-9A-Fa-f]*|\\.[0-9A-Fa-f]+)[pP][+-]?[0-9]+[fFlL]?",
    // String and character literals with escapes; comments.
    R"((u8|u|U|L)?\"([^\"\\\n]|\\(['\"?\\abfnrtv]|[0-7]{1,3}|x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}))*\")",
    R"((u|U|L)?'([^'\\\n]|\\(['\"?\\abfnrtv]|[0-7]{1,3}|x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}))+')",
    R"("/*"([^*]|\*+[^*/])*\*+\/)", R"(\/\/[^\n]*)",
    // Operators and punctuators, longest first where one is a prefix of another.
    "\\.\\.\\.", ">>=", "<<=", "\\+=", "-=", "\\*=", "\\/=", "%=", "&=", "\\^=", "\\|=", ">>", "<<",
    "\\+\\+", "--", "->", "&&", "\\|\\|", "<=", ">=", "==", "!=", "%:%:", ";", "\\{|<%", "\\}|%>",
    ",", ":", "=", "\\(", "\\)", "\\[|<:", "\\]|:>", "\\.", "&", "!", "~", "-", "\\+", "\\*", "\\/",
    "%", "<", ">", "\\^", "\\|", "\\?", "#|%:", "##", "\\\\\\n",
    // Blanks, newline.
    "[ \t\v\f\r]+", "\n"};

}  // namespace rules_test

#endif
