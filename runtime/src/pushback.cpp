// Pushing bytes back in front of the scan position, for rule actions.
#include "tablescan/internal.h"

// When the scan position has reached index 0 or 1, the valid bytes and the sentinel move to the
// end of the array to make room; the push-back can use no more than that free space.
extern "C" void yyunput(int32_t c, char *token_start)
{
    if (yy_c_buf_p == nullptr || yy_state_buf == nullptr) {
        yy_enter_scanner();
        token_start = yytext_ptr;
    }
    char *cp = yy_c_buf_p;
    *cp = yy_hold_char;
    yy_buffer_state *const buffer = yy_current_buffer();
    char *const chars = buffer->chars;
    if (cp < chars + 2) {
        char *destination = chars + buffer->capacity + 2;
        char *source = chars + yy_n_chars + 2;
        while (source > chars) {
            *--destination = *--source;
        }
        const auto distance = destination - source;
        cp += distance;
        token_start += distance;
        yy_n_chars = buffer->length = static_cast<int32_t>(buffer->capacity);
        if (cp < chars + 2) {
            yy_fatal_error("scanner push-back overflow");
        }
    }
    *--cp = static_cast<char>(c);
    if (c == '\n') {
        --yylineno;
    }
    yytext_ptr = token_start;
    yy_hold_char = *cp;
    yy_c_buf_p = cp;
}
