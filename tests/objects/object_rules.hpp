// The rules of the scanners that the object tests run: tokens that stay on one line, tokens that
// hold newlines, and a catch-all, compiled when the tests are.
#ifndef TABLESCAN_TESTS_OBJECT_RULES_HPP
#define TABLESCAN_TESTS_OBJECT_RULES_HPP

#include <array>
#include <string_view>

#include "tablescan/rules.hpp"

namespace objects_test {

struct rules {
    static constexpr std::array<std::string_view, 7> patterns = {
        "[A-Za-z_][A-Za-z0-9_]*",        // 1 name
        "[0-9]+",                        // 2 number
        R"(\"([^\"\\]|\\.)*\")",         // 3 string, newlines allowed
        R"(\/\*([^*]|\*+[^*/])*\*+\/)",  // 4 block comment
        "#[^\\n]*",                      // 5 line comment
        "[ \\t]+",                       // 6 blanks
        "\\n",                           // 7 newline
    };
    static constexpr int name = 1;
    static constexpr int number = 2;
    static constexpr int string = 3;
    static constexpr int comment = 4;
    static constexpr int line_comment = 5;
    static constexpr int blanks = 6;
    static constexpr int newline = 7;
};

using tables = tablescan::rule_tables<rules>;  // rule 8: any other byte

}  // namespace objects_test

#endif
