// Giving back the last bytes of a token, for an action that decides at run time that its token
// is shorter: the token becomes its first yyleng - n bytes, and the scan goes on with the n bytes
// given back. Their newlines are no longer counted where the token's rule counts lines, and a
// token that starts after a given-back newline starts a line. Where the state access keeps
// columns (scanner objects), the column is that after the shortened token.
#ifndef TABLESCAN_GIVE_BACK_HPP
#define TABLESCAN_GIVE_BACK_HPP

#include <cstddef>
#include <cstdint>

#include "columns.hpp"
#include "state_access.hpp"
#include "table_set.hpp"

namespace tablescan {

namespace detail {

// n is taken between 0 and the match's own length (kept text cannot be given back). A kept
// length above yyleng, which only an action that broke its scanner's declaration can leave (a
// scanner that reads its token in place stores no kept length), gives nothing back.
template <table_set T, class St>
void give_back(St st, int32_t n)
{
    const int32_t own = st.leng() - st.prev_more_offset();
    n = n < 0 || own < 0 ? 0 : (n > own ? own : n);
    char *cp = st.c_buf_p();
    *cp = st.hold_char();
    cp -= n;
    const int rule = T::yy_acclist[static_cast<std::size_t>(st.lp())];
    if (rule >= 1 && rule <= T::num_rules &&
        T::yy_rule_can_match_eol[static_cast<std::size_t>(rule)] != 0) {
        for (int32_t i = 0; i < n; ++i) {
            st.lineno() -= cp[i] == '\n' ? 1 : 0;
        }
    }
    st.hold_char() = *cp;
    *cp = '\0';
    st.c_buf_p() = cp;
    st.leng() -= n;
    st.text()[st.leng()] = '\0';
    if constexpr (St::tracks_columns) {
        // From the column of the token's first byte, its kept text's where it has some.
        st.column() = column_after<counts_code_points<St>()>(text_column(st.record()), st.text(),
                                                             st.text() + st.leng());
    }
}

// Table sets with rules of trailing context: yy_rule_trail by rule, > 0 the bytes of a match
// given back before its action, < 0 minus the length the token keeps.
template <class T>
concept trails = requires
{
    T::yy_rule_trail;
}
&&T::yy_rule_trail.size() > 0;

// Cuts the token of rule to its head where the rule has trailing context; true if it did.
template <table_set T, class St>
bool cut_trailing_context(St st, int rule)
{
    if (rule < 1 || rule > T::num_rules) {
        return false;
    }
    const int32_t trail = T::yy_rule_trail[static_cast<std::size_t>(rule)];
    if (trail == 0) {
        return false;
    }
    give_back<T>(st, trail > 0 ? trail : st.leng() - st.prev_more_offset() + trail);
    return true;
}

}  // namespace detail

// For an action of the process-wide scanner whose table set is Tables.
template <table_set Tables>
void give_back(int32_t n)
{
    detail::give_back<Tables>(process_wide{}, n);
}

}  // namespace tablescan

#endif
