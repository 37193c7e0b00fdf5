// The start state of a token. A table set whose rules include some that match only at the start
// of a line says so (line_starts true); the second start state of each condition's pair is then
// theirs, and a token that starts a line starts there. A line starts at the start of the input
// and after a newline, whatever consumed it: a token, input(), a byte pushed back. Other table
// sets start every token in yy_start, as before.
#ifndef TABLESCAN_LINE_START_HPP
#define TABLESCAN_LINE_START_HPP

#include <concepts>
#include <cstdint>

#include "buffer.h"

namespace tablescan::detail {

template <class T>
concept anchors_line_starts = requires
{
    requires T::line_starts;
};

// The buffer's at_line_start: 0 or 1, what the start of the last token found (1 after a flush:
// the input starts there); an action's set_at_line_start makes it 2 (at a line start) or 3 (not)
// for the next token alone.
inline constexpr int32_t line_start_set = 2;
inline constexpr int32_t line_start_cleared = 3;

// The start state of a token starting at bp, in the current buffer. For line starts, what an
// action set, else the byte before bp, or at the buffer's first byte its at_line_start; the
// answer is kept there, so that a refill that moves the token's text to the buffer's start
// finds it again (resumed_start_state).
template <class T, class St>
[[gnu::always_inline]] inline int token_start_state(St st, const char *bp)
{
    if constexpr (anchors_line_starts<T>) {
        yy_buffer_state *const b = st.current_buffer();
        const int32_t mark = b->at_line_start;
        const bool at_line_start = mark >= line_start_set ? mark == line_start_set
                                   : bp > b->chars        ? bp[-1] == '\n'
                                                          : mark != 0;
        b->at_line_start = at_line_start ? 1 : 0;
        return st.start() + (at_line_start ? 1 : 0);
    } else {
        return st.start();
    }
}

// The start state of the token being matched, once its text may have moved.
template <class T, class St>
[[gnu::always_inline]] inline int resumed_start_state(St st)
{
    if constexpr (anchors_line_starts<T>) {
        return st.start() + (st.current_buffer()->at_line_start != 0 ? 1 : 0);
    } else {
        return st.start();
    }
}

// Scanners that handle the end of input in a start condition: S::end_of_input(action), called
// with the end-of-file action n + 2 + c of condition c, returns what yylex returns. Others
// return 0 in condition 0 and fail in the others.
template <class S>
concept handles_end_of_input = requires(int action)
{
    {
        S::end_of_input(action)
        } -> std::convertible_to<int>;
};

}  // namespace tablescan::detail

#endif
