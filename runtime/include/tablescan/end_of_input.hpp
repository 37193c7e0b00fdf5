// The end-of-input protocol, shared by the token loop and character input.
#ifndef TABLESCAN_END_OF_INPUT_HPP
#define TABLESCAN_END_OF_INPUT_HPP

#include "buffer.h"
#include "internal.h"
#include "scanner.h"

namespace tablescan::detail {

// Whether the flag of buffer switches is cleared before yywrap runs: the token loop clears it,
// so that only a switch made by yywrap counts; input does not, so that a switch made since the
// token loop last cleared it counts too.
enum class switch_flag { cleared_first, kept };

// The input has ended: asks yywrap whether scanning is over, and returns true if it is.
// Otherwise the current buffer is restarted on the stream that yyin holds now, unless a buffer
// switch has been made in the meantime, and scanning goes on.
inline bool scanning_is_over(switch_flag flag)
{
    if (flag == switch_flag::cleared_first) {
        yy_did_buffer_switch_on_eof = 0;
    }
    if (yywrap() != 0) {
        return true;
    }
    if (!yy_did_buffer_switch_on_eof) {
        yyrestart(yyin);
    }
    return false;
}

}  // namespace tablescan::detail

#endif
