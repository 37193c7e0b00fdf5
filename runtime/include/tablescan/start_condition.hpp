// Start conditions of the process-wide scanner, for actions: the condition the next token is
// scanned in. yy_start is 1 + 2 x the condition; a table set from rules numbers its conditions
// (tables::condition("name") on the compile-time route, the header's conditions:: constants
// from the build step), 0 being the initial one.
#ifndef TABLESCAN_START_CONDITION_HPP
#define TABLESCAN_START_CONDITION_HPP

#include "internal.h"

namespace tablescan {

inline void begin_condition(int condition)
{
    yy_start = 1 + 2 * condition;
}

// The current condition; 0 before the first token too.
inline int current_condition()
{
    return yy_start > 0 ? (yy_start - 1) / 2 : 0;
}

}  // namespace tablescan

#endif
