// Character input for rule actions: the next byte of the input, taken past the automaton.
#ifndef TABLESCAN_CHARACTER_INPUT_HPP
#define TABLESCAN_CHARACTER_INPUT_HPP

#include <cstddef>
#include <cstdint>

#include "end_of_input.hpp"
#include "internal.h"
#include "scanner_definition.hpp"

namespace tablescan {

// Takes the next byte of the input directly, past the automaton; for rule actions. Returns it
// as 0 to 255 (a NUL as 0), or the variant's end value at the end of input.
template <scanner S>
[[gnu::noinline]] int plain_input()
{
    if (yy_c_buf_p == nullptr || yy_state_buf == nullptr) [[unlikely]] {
        yy_enter_scanner();
    }
    for (;;) {
        char *cp = yy_c_buf_p;
        *cp = yy_hold_char;
        if (*cp == '\0' && cp >= yy_current_buffer()->chars + yy_n_chars) {
            // The first sentinel byte: more input is needed.
            const std::ptrdiff_t offset = cp - yytext_ptr;
            ++yy_c_buf_p;
            const int32_t outcome = yy_get_next_buffer(S::variant.retry_interrupted_reads);
            if (outcome == REFILL_CONTINUE) {
                yy_c_buf_p = yytext_ptr + offset;
            } else {
                if (outcome == REFILL_LAST_MATCH) {
                    yyrestart(yyin);
                } else if (yy_c_buf_p == cp + 1) {
                    // A buffer that is not refillable is left unchanged: the scan position goes
                    // back onto its sentinel, so that no later scan starts past it.
                    yy_c_buf_p = cp;
                }
                if (detail::scanning_is_over(detail::switch_flag::kept)) {
                    return S::variant.input_end;
                }
                continue;
            }
        }
        cp = yy_c_buf_p;
        const int c = static_cast<unsigned char>(*cp);
        *cp = '\0';
        yy_hold_char = *++yy_c_buf_p;
        if (c == '\n') {
            ++yylineno;
        }
        return c;
    }
}

// input(): plain_input, with the byte taken inline when the scanner is set up and the held
// byte is not 0. Such a byte is no sentinel and needs no refill, so plain_input would put it
// back, take it, put the 0 in its place and hold the byte after it: the same stores, made here
// without the call. A build with TABLESCAN_REFERENCE_LOOP takes every byte by plain_input; the
// two definitions live in namespaces of their own, so that translation units built with either
// setting keep theirs in one program.
#if defined(TABLESCAN_REFERENCE_LOOP)
inline namespace input_plain {
#else
inline namespace input_inline {
#endif
template <scanner S>
[[gnu::always_inline]] inline int input()
{
#if !defined(TABLESCAN_REFERENCE_LOOP)
    char *const cp = yy_c_buf_p;
    if (cp != nullptr && yy_state_buf != nullptr) [[likely]] {
        const char held = yy_hold_char;
        if (held != '\0') [[likely]] {
            *cp = '\0';
            yy_hold_char = cp[1];
            yy_c_buf_p = cp + 1;
            if (held == '\n') {
                ++yylineno;
            }
            return static_cast<unsigned char>(held);
        }
    }
#endif
    return plain_input<S>();
}
}  // namespace input_plain or input_inline

}  // namespace tablescan

#endif
