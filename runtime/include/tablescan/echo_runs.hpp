// Echo runs: a run of consecutive one-byte tokens whose rules are declared as echo_token,
// written with one write instead of one action each.
#ifndef TABLESCAN_ECHO_RUNS_HPP
#define TABLESCAN_ECHO_RUNS_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "dense_automaton.hpp"
#include "internal.h"
#include "output.hpp"
#include "scanner_definition.hpp"
#include "table_set.hpp"

namespace tablescan::detail {

// For each byte, whether it is a one-byte token of an echoing rule from start state 1, in which
// case it can join a run (1), and whether it then also counts a line (2).
template <scanner S>
consteval std::array<std::uint8_t, 256> echo_run_bytes()
{
    using T = typename S::tables;
    std::array<std::uint8_t, 256> run{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const int state = transition<T>(1, T::yy_ec[byte]);
        const int rule = first_action<T>(state);
        const bool one_byte_rule = T::yy_base[static_cast<std::size_t>(state)] == T::jam_base &&
                                   rule >= 1 && rule <= T::num_rules;
        if (one_byte_rule && echoes<S>(rule)) {
            const bool counts =
                byte == '\n' && T::yy_rule_can_match_eol[static_cast<std::size_t>(rule)] != 0;
            run[byte] = counts ? 2 : 1;
        }
    }
    return run;
}

template <scanner S>
inline constexpr std::array<std::uint8_t, 256> echo_runs = echo_run_bytes<S>();

// Writes the run of one-byte echoed tokens that starts at cp and leaves the scanner as the last
// of them would have: yytext, yyleng, yytext_ptr, the held byte and yylineno.
template <scanner S>
[[gnu::noinline]] void echo_run(char *cp)
{
    using T = typename S::tables;
    constexpr const auto &run = echo_runs<S>;
    auto *p = reinterpret_cast<unsigned char *>(cp);
    int32_t lines = 0;
    std::uint8_t kind;
    while ((kind = run[*p]) != 0) {
        lines += kind >> 1;
        ++p;
    }
    char *const end = reinterpret_cast<char *>(p);
    write_bytes(cp, static_cast<std::size_t>(end - cp), yyout);
    yylineno += lines;
    const auto last = static_cast<unsigned char>(end[-1]);
    yy_lp = T::yy_accept[static_cast<std::size_t>(automaton<T>().next[1][last])];
    yytext[0] = end[-1];
    yytext[1] = '\0';
    yyleng = 1;
    yy_prev_more_offset = 0;
    yytext_ptr = end - 1;
    yy_hold_char = *end;
    *end = '\0';
    yy_c_buf_p = end;
}

}  // namespace tablescan::detail

#endif
