// The table set of moreecho: rule 1, the five bytes "mega-"; rule 2, the six bytes "kludge";
// rule 3, the catch-all rule.
//
// What the tables encode: every transition not listed leads to the jam state 16.
//
//   state  read so far   transitions                                  accepts  stops
//   1      (start)       0 to 3; 7 (k) to 5; 9 (m) to 6; others to 4  -        no
//   2      (start)       as state 1                                   -        no
//   3      a 0 byte      none                                         4        no
//   4      other byte    0 to 3                                       3        yes
//   5      k             0 to 3; 8 (l) to 7                           3        no
//   6      m             0 to 3; 5 (e) to 8                           3        no
//   7      kl            0 to 3; 10 (u) to 9                          -        no
//   8      me            0 to 3; 6 (g) to 10                          -        no
//   9      klu           0 to 3; 4 (d) to 11                          -        no
//   10     meg           0 to 3; 3 (a) to 12                          -        no
//   11     klud          0 to 3; 6 (g) to 13                          -        no
//   12     mega          0 to 3; 2 (hyphen) to 14                     -        no
//   13     kludg         0 to 3; 5 (e) to 15                          -        no
//   14     mega-         0 to 3                                       1        yes
//   15     kludge        0 to 3                                       2        yes
//   16     jam state     0 to 3                                       -        yes
//
// Template state 17 serves the start states: every class from 1 on becomes meta class 1 there.
#ifndef MOREECHO_TABLES_HPP
#define MOREECHO_TABLES_HPP

#include <array>
#include <cstdint>

#include "tablescan/table_set.hpp"

namespace moreecho {

struct tables {
    static constexpr int num_rules = 3;
    // 0 the sentinel, 1 a byte in neither keyword, then -, a, d, e, g, k, l, m, u.
    static constexpr int num_classes = 11;
    static constexpr int last_state = 15;
    static constexpr int jam_state = 16;
    static constexpr int jam_base = 19;
    static constexpr int template_threshold = 17;
    static constexpr int nul_class = 1;

    static constexpr std::array<int32_t, 256> yy_ec = tablescan::class_grid({
        // _0  _1  _2  _3  _4  _5  _6  _7  _8  _9  _A  _B  _C  _D  _E  _F
        0, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 00
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 10
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 2, 1, 1,  // 20
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 30
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 40
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 50
        1, 3, 1, 1, 4, 5,  1, 6, 1, 1, 1, 7, 8, 9, 1, 1,  // 60
        1, 1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 70
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 90
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // A0
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // B0
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // C0
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // D0
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // E0
        1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // F0
    });
    static constexpr std::array<int32_t, 11> yy_meta = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static constexpr std::array<int16_t, 18> yy_base = {0, 0, 3, 18, 19, 9,  11, 5,  8,
                                                        9, 8, 2, 4,  0,  19, 19, 19, 0};
    static constexpr std::array<int16_t, 18> yy_def = {0,  17, 17, 16, 16, 16, 16, 16, 16,
                                                       16, 16, 16, 16, 16, 16, 16, 0,  16};
    static constexpr std::array<int16_t, 30> yy_nxt = {0,  4,  16, 16, 16, 15, 14, 5,  13, 6,
                                                       5,  12, 6,  11, 10, 9,  8,  7,  16, 3,
                                                       16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    static constexpr std::array<int16_t, 30> yy_chk = {0,  17, 0,  0,  0,  13, 12, 1,  11, 1,
                                                       2,  10, 2,  9,  8,  7,  6,  5,  3,  16,
                                                       16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    static constexpr std::array<int16_t, 18> yy_accept = {0, 1, 1, 1, 2, 3, 4, 5, 5,
                                                          5, 5, 5, 5, 5, 5, 6, 7, 7};
    static constexpr std::array<int16_t, 7> yy_acclist = {0, 4, 3, 3, 3, 1, 2};
    static constexpr std::array<int32_t, 4> yy_rule_can_match_eol = {0, 0, 0, 1};
};

}  // namespace moreecho

#endif
