// Character input for rule actions: the next byte of the input, taken past the automaton.
#ifndef TABLESCAN_CHARACTER_INPUT_HPP
#define TABLESCAN_CHARACTER_INPUT_HPP

#include <cstddef>
#include <cstdint>

#include "columns.hpp"
#include "end_of_input.hpp"
#include "internal.h"
#include "scanner_definition.hpp"
#include "state_access.hpp"

namespace tablescan {

// Takes the next byte of the input directly, past the automaton; for rule actions. Returns it
// as 0 to 255 (a NUL as 0), or the variant's end value at the end of input.
template <class St>
[[gnu::always_inline]] inline int plain_input_with(St st, bool retry_interrupted_reads,
                                                   int input_end)
{
    if (st.c_buf_p() == nullptr || st.state_buf() == nullptr) [[unlikely]] {
        st.enter_scanner();
    }
    for (;;) {
        char *cp = st.c_buf_p();
        *cp = st.hold_char();
        if (*cp == '\0' && cp >= st.current_buffer()->chars + st.n_chars()) {
            // The first sentinel byte: more input is needed.
            const std::ptrdiff_t offset = cp - st.text_ptr();
            ++st.c_buf_p();
            const int32_t outcome = st.get_next_buffer(retry_interrupted_reads);
            if (outcome == REFILL_CONTINUE) {
                st.c_buf_p() = st.text_ptr() + offset;
            } else {
                if (outcome == REFILL_LAST_MATCH) {
                    st.restart(st.in());
                } else if (st.c_buf_p() == cp + 1) {
                    // A buffer that is not refillable is left unchanged: the scan position goes
                    // back onto its sentinel, so that no later scan starts past it.
                    st.c_buf_p() = cp;
                }
                if (detail::scanning_is_over(st, detail::switch_flag::kept)) {
                    return input_end;
                }
                continue;
            }
        }
        cp = st.c_buf_p();
        const int c = static_cast<unsigned char>(*cp);
        *cp = '\0';
        st.hold_char() = *++st.c_buf_p();
        if (c == '\n') {
            ++st.lineno();
        }
        if constexpr (St::tracks_columns) {
            st.column() = detail::column_after_byte<St>(st.column(), static_cast<char>(c));
        }
        return c;
    }
}

template <scanner_definition S, class St = process_wide>
[[gnu::noinline]] int plain_input(St st = St{})
{
    return plain_input_with(st, S::variant.retry_interrupted_reads, S::variant.input_end);
}

// What the plain function leaves for input() to go on with: the byte, and the scan position and
// held byte as it left them (speed-up 2 below).
struct input_outcome {
    char *c_buf_p;
    int c;
    char hold_char;
};

template <scanner_definition S, class St = process_wide>
[[gnu::noinline]] input_outcome plain_input_outcome(St st = St{})
{
    const int c = plain_input_with(st, S::variant.retry_interrupted_reads, S::variant.input_end);
    return {st.c_buf_p(), c, st.hold_char()};
}

// input(): plain_input, with three speed-ups. A build with TABLESCAN_REFERENCE_LOOP takes every
// byte by plain_input; the two definitions live in namespaces of their own, so that translation
// units built with either setting keep theirs in one program.
//
//  1. A byte is taken inline when the scanner is set up and the held byte is not 0. Invariant:
//     such a byte is no sentinel and needs no refill, so plain_input would put it back, take it,
//     put the 0 in its place and hold the byte after it: the same stores, made here without the
//     call. (Its tests are narrowed by 3.)
//  2. Every other byte goes through plain_input_outcome, and input() stores the scan position
//     and the held byte that it hands back. Invariant: they are the values that the plain
//     function has just left in those variables, so the stores change nothing. They give every
//     path out of input() a store of both variables from a value the compiler holds, so that
//     a compiler that forwards stored values through an action's loop keeps the position and
//     the held byte in registers from one call to the next, in place of reading back what the
//     previous call stored (clang does; gcc 12 reads them back either way).
//  3. The inline path of 1 has one test: the held byte above 10. A newline is taken on a path
//     of its own behind that test, which counts the line; bytes 0 to 9 go to the plain function
//     (a 0 may be a sentinel, and the rest are rare). Invariants: a held byte other
//     than 0 means a scan position in a live buffer (deleting the current buffer clears the
//     held byte with the position, buffer_stack.cpp), so the position needs no test of its own;
//     and a byte taken before the scanner is set up is kept, because the set-up brings the
//     current record up to the scan position before it loads it (buffer.cpp), so the state
//     stack needs no test either: the inline path does not use it.
#if defined(TABLESCAN_REFERENCE_LOOP)
inline namespace input_plain {
#else
inline namespace input_inline {
#endif
template <scanner_definition S, class St = process_wide>
[[gnu::always_inline]] inline int input(St st = St{})
{
#if !defined(TABLESCAN_REFERENCE_LOOP)
    const char held = st.hold_char();
    if (static_cast<unsigned char>(held) > '\n') [[likely]] {
        char *const cp = st.c_buf_p();
        *cp = '\0';
        st.hold_char() = cp[1];
        st.c_buf_p() = cp + 1;
        if constexpr (St::tracks_columns) {
            st.column() = detail::column_after_byte<St>(st.column(), held);
        }
        return static_cast<unsigned char>(held);
    }
    if (held == '\n') {
        char *const cp = st.c_buf_p();
        *cp = '\0';
        st.hold_char() = cp[1];
        st.c_buf_p() = cp + 1;
        ++st.lineno();
        if constexpr (St::tracks_columns) {
            st.column() = detail::column_after_byte<St>(st.column(), held);
        }
        return '\n';
    }
    const input_outcome o = plain_input_outcome<S>(st);
    st.c_buf_p() = o.c_buf_p;
    st.hold_char() = o.hold_char;
    return o.c;
#else
    return plain_input<S>(st);
#endif
}
}  // namespace input_plain or input_inline

}  // namespace tablescan

#endif
