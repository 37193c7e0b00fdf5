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
int input()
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

}  // namespace tablescan

#endif
