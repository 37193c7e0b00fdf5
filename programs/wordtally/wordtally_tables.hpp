// The table set of wordtally: rule 1, one or more ASCII letters; rule 2, the catch-all rule.
//
// What the tables encode (next state by class, accept list, whether the state stops the walk):
//
//   state  role                 class 0  class 1  class 2  accepts  stops
//   1      start state          3        4        5        -        no
//   2      second start state   3        4        5        -        no
//   3      end of buffer        7        7        7        3        no
//   4      one non-letter       3        7        7        2        yes
//   5      one letter           3        7        6        1, 2     no
//   6      two or more letters  3        7        6        1        no
//   7      jam state            3        7        7        -        yes
//
// Template state 8 is reached only through the default chains of states 5 and 6.
#ifndef WORDTALLY_TABLES_HPP
#define WORDTALLY_TABLES_HPP

#include <array>
#include <cstdint>

#include "tablescan/table_set.hpp"

namespace wordtally {

struct tables {
    static constexpr int num_rules = 2;
    static constexpr int num_classes = 3;  // 0 the sentinel, 1 non-letter, 2 letter
    static constexpr int last_state = 6;
    static constexpr int jam_state = 7;
    static constexpr int jam_base = 5;
    static constexpr int template_threshold = 8;
    static constexpr int nul_class = 1;

    static constexpr std::array<int32_t, 256> yy_ec = tablescan::class_grid({
        // _0  _1  _2  _3  _4  _5  _6  _7  _8  _9  _A  _B  _C  _D  _E  _F
        0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 00
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 10
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 20
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 30
        1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 40
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,  // 50
        1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 60
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,  // 70
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 90
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // A0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // B0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // C0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // D0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // E0
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // F0
    });
    static constexpr std::array<int32_t, 3> yy_meta = {0, 1, 2};
    static constexpr std::array<int16_t, 9> yy_base = {0, 0, 0, 4, 5, 0, 0, 5, 1};
    static constexpr std::array<int16_t, 9> yy_def = {0, 7, 1, 7, 7, 8, 8, 0, 7};
    static constexpr std::array<int16_t, 8> yy_nxt = {0, 4, 5, 6, 7, 3, 7, 7};
    static constexpr std::array<int16_t, 8> yy_chk = {0, 1, 1, 8, 3, 7, 7, 7};
    static constexpr std::array<int16_t, 9> yy_accept = {0, 1, 1, 1, 2, 3, 5, 6, 6};
    static constexpr std::array<int16_t, 6> yy_acclist = {0, 3, 2, 1, 2, 1};
    static constexpr std::array<int32_t, 3> yy_rule_can_match_eol = {0, 0, 1};
};

}  // namespace wordtally

#endif
