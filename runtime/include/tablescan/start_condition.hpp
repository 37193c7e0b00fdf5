// Start conditions of the process-wide scanner, for actions: the condition the next token is
// scanned in. yy_start is 1 + 2 x the condition; a table set from rules numbers its conditions
// (tables::condition("name") on the compile-time route, the header's conditions:: constants
// from the build step), 0 being the initial one.
#ifndef TABLESCAN_START_CONDITION_HPP
#define TABLESCAN_START_CONDITION_HPP

#include "internal.h"
#include "line_start.hpp"

namespace tablescan {

inline void begin_condition(int condition)
{
    yy_begin_condition(condition);
}

// The current condition; 0 before the first token too.
inline int current_condition()
{
    return yy_current_condition();
}

// A stack of saved conditions, for constructs that nest: push saves the current condition and
// begins condition; pop begins the condition on top and removes it; top reads it. A pop or top
// of an empty stack is a fatal error.
inline void push_condition(int condition)
{
    yy_push_condition(condition);
}

inline void pop_condition()
{
    yy_pop_condition();
}

inline int top_condition()
{
    return yy_top_condition();
}

inline int condition_depth()
{
    return yy_condition_depth();
}

// Whether the next token starts a line, for text handed over mid-line or a line start the
// input does not show; the token after it is told by its bytes again. Only rules anchored with
// '^' see the difference.
inline void set_at_line_start(bool at_line_start)
{
    if (yy_buffer_state *const b = yy_current_buffer(); b != nullptr) {
        b->at_line_start = at_line_start ? detail::line_start_set : detail::line_start_cleared;
    }
}

}  // namespace tablescan

#endif
