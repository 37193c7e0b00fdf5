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

}  // namespace tablescan::detail

#endif
