// The end-of-input protocol, shared by the token loop and character input.
#ifndef TABLESCAN_END_OF_INPUT_HPP
#define TABLESCAN_END_OF_INPUT_HPP

#include "buffer.h"
#include "internal.h"
#include "scanner.h"
#include "state_access.hpp"

namespace tablescan::detail {

// Whether the flag of buffer switches is cleared before yywrap runs: the token loop clears it,
// so that only a switch made by yywrap counts; input does not, so that a switch made since the
// token loop last cleared it counts too.
enum class switch_flag { cleared_first, kept };

// The input has ended: asks yywrap whether scanning is over, and returns true if it is.
// Otherwise the current buffer is restarted on the stream that yyin holds now, unless a buffer
// switch has been made in the meantime, and scanning goes on.
template <class St>
inline bool scanning_is_over(St st, switch_flag flag)
{
    if (flag == switch_flag::cleared_first) {
        st.did_buffer_switch_on_eof() = 0;
    }
    if (st.wrap() != 0) {
        return true;
    }
    if (!st.did_buffer_switch_on_eof()) {
        st.restart(st.in());
    }
    return false;
}

// What the 0 byte at p is to a walk that has run past the end of the state stack, where no
// end-of-buffer match can stand: a real NUL, which the walk crosses with the NUL class; the end
// of the input, where the walk stops and falls back from the top of the stack, as the match of
// the pending bytes would; or the sentinel of a buffer that a refill would read on, which the
// walk cannot follow past the stack, so that the process ends as for a full buffer.
enum class zero_past_stack { real_nul, end_of_input };

template <class St>
[[gnu::noinline]] zero_past_stack zero_byte_past_stack(St st, const char *p)
{
    const yy_buffer_state *const buffer = st.current_buffer();
    // A buffer not yet adopted by an end-of-buffer action has its valid bytes in its length.
    const int32_t valid = buffer->status == BUF_NEW ? buffer->length : st.n_chars();
    if (p < buffer->chars + valid) {
        return zero_past_stack::real_nul;
    }
    if (buffer->refillable == 0 || buffer->status == BUF_EOF_PENDING) {
        return zero_past_stack::end_of_input;
    }
    st.fail("input buffer overflow, can't enlarge buffer");
}

}  // namespace tablescan::detail

#endif
