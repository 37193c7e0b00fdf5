// What the object tests share: the scanner definitions over the test rules, tokens as records
// that compare, and the positions that a token's bytes imply.
#ifndef TABLESCAN_TESTS_OBJECT_SCANNERS_HPP
#define TABLESCAN_TESTS_OBJECT_SCANNERS_HPP

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "object_rules.hpp"
#include "tablescan/scanner_object.hpp"

namespace objects_test {

// Pulled: every token.
struct pulled_definition {
    using tables = objects_test::tables;
};

struct seen {
    int rule;
    std::string text;
    int32_t line, column, end_line, end_column;

    bool operator==(const seen &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const seen &t)
{
    return out << t.rule << " " << t.line << ":" << t.column << "-" << t.end_line << ":"
               << t.end_column << " [" << t.text.size() << " bytes]";
}

// Every token the object gives until the end of its input.
template <class Definition>
std::vector<seen> pull_all(tablescan::scanner<Definition> &s)
{
    std::vector<seen> tokens;
    while (const tablescan::token t = s.next()) {
        tokens.push_back({t.rule, std::string(t.text), t.line, t.column, t.end_line, t.end_column});
    }
    return tokens;
}

// The positions that the tokens' bytes imply, counted from line 1, column 1: a column for each
// byte, or, in code points, for each byte but a continuation byte (0x80 to 0xBF).
inline void set_positions(std::vector<seen> &tokens, bool code_points = false)
{
    int32_t line = 1;
    int32_t column = 1;
    for (seen &t : tokens) {
        t.line = line;
        t.column = column;
        for (const char c : t.text) {
            if (c == '\n') {
                ++line;
                column = 1;
            } else if (!code_points || (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column;
            }
        }
        t.end_line = line;
        t.end_column = column;
    }
}

}  // namespace objects_test

#endif
