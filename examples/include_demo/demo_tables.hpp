// The demo's table set: the token tagger's, copied so that the example builds against an
// installed runtime alone. Rule 1, one or more digits; rule 2, a letter followed by letters and
// digits; rule 3, the catch-all rule.
//
// What the tables encode (next state by class, accept list, whether the state stops the walk):
//
//   state  role                          class 0  class 1  class 2  class 3  accepts  stops
//   1      start state                   3        4        5        6        -        no
//   2      second start state            3        4        5        6        -        no
//   3      end of buffer                 9        9        9        9        4        no
//   4      one byte, neither digit nor   3        9        9        9        3        yes
//          letter
//   5      one digit                     3        9        7        9        1, 3     no
//   6      one letter                    3        9        8        8        2, 3     no
//   7      two or more digits            3        9        7        9        1        no
//   8      a letter, then letters or     3        9        8        8        2        no
//          digits
//   9      jam state                     3        9        9        9        -        yes
//
// Template state 10 serves states 5 and 7, template state 11 states 6 and 8.
#ifndef DEMO_TABLES_HPP
#define DEMO_TABLES_HPP

#include <array>
#include <cstdint>

#include "tablescan/table_set.hpp"

namespace demo {

struct tables {
    static constexpr int num_rules = 3;
    static constexpr int num_classes = 4;  // 0 the sentinel, 1 other, 2 digit, 3 letter
    static constexpr int last_state = 8;
    static constexpr int jam_state = 9;
    static constexpr int jam_base = 8;
    static constexpr int template_threshold = 10;
    static constexpr int nul_class = 1;

    static constexpr std::array<int32_t, 256> yy_ec = tablescan::class_grid({
        // _0  _1  _2  _3  _4  _5  _6  _7  _8  _9  _A  _B  _C  _D  _E  _F
        0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 00
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 10
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 20
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,  // 30
        1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 40
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1,  // 50
        1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 60
        3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1,  // 70
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 90
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // A0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // B0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // C0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // D0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // E0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // F0
    });
    static constexpr std::array<int32_t, 4> yy_meta = {0, 1, 2, 3};
    static constexpr std::array<int16_t, 12> yy_base = {0, 0, 0, 7, 8, 0, 0, 0, 0, 8, 4, 2};
    static constexpr std::array<int16_t, 12> yy_def = {0, 9, 1, 9, 9, 10, 11, 10, 11, 0, 9, 9};
    static constexpr std::array<int16_t, 12> yy_nxt = {0, 4, 5, 6, 8, 8, 7, 9, 3, 9, 9, 9};
    static constexpr std::array<int16_t, 12> yy_chk = {0, 1, 1, 1, 11, 11, 10, 3, 9, 9, 9, 9};
    static constexpr std::array<int16_t, 11> yy_accept = {0, 1, 1, 1, 2, 3, 5, 7, 8, 9, 9};
    static constexpr std::array<int16_t, 9> yy_acclist = {0, 4, 3, 1, 3, 2, 3, 1, 2};
    static constexpr std::array<int32_t, 4> yy_rule_can_match_eol = {0, 0, 0, 1};
};

}  // namespace demo

#endif
