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
#include "state_access.hpp"
#include "table_set.hpp"
#include "token_set_up.hpp"

namespace tablescan::detail {

// For each byte, whether it is a one-byte token of an echoing rule from start state 1, in which
// case it can join a run (1), and whether it then also counts a line (2).
template <scanner_definition S>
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

template <scanner_definition S>
inline constexpr std::array<std::uint8_t, 256> echo_runs = echo_run_bytes<S>();

// Writes the run of one-byte echoed tokens that starts at cp and counts their lines; returns
// the end of the run. The token loop leaves the rest of the last token's set-up undone until
// something could read it (design comment in token_loop.hpp).
template <scanner_definition S, class St>
[[gnu::noinline]] char *echo_run(St st, char *cp)
{
    constexpr const auto &run = echo_runs<S>;
    const auto *p = reinterpret_cast<const unsigned char *>(cp);
    std::uint32_t weight = 0;  // each byte adds 1, or 2 when it counts a line
    for (std::uint32_t kind; (kind = run[*p]) != 0; ++p) {
        weight += kind;
    }
    char *const end = cp + (p - reinterpret_cast<const unsigned char *>(cp));
    st.lineno() += static_cast<int32_t>(weight - static_cast<std::uint32_t>(end - cp));
    if constexpr (St::tracks_columns) {
        st.column() = column_after<counts_code_points<St>()>(st.column(), cp, end);
    }
    write_bytes(cp, static_cast<std::size_t>(end - cp), st.out());
    return end;
}

}  // namespace tablescan::detail

#endif
