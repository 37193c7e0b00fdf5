// Bounds and growth of the condition stacks, shared by the process-wide scanner's and the
// scanner objects'. Private to the runtime.
#ifndef TABLESCAN_CONDITION_STACK_GROWTH_HPP
#define TABLESCAN_CONDITION_STACK_GROWTH_HPP

#include <cstddef>
#include <cstdint>

#include "tablescan/internal.h"

namespace tablescan::detail {

inline constexpr int32_t condition_stack_first_entries = 16;

// A condition whose start state, 1 + 2 x condition, an int32_t holds.
inline bool valid_condition(int condition)
{
    return condition >= 0 && condition <= (INT32_MAX - 1) / 2;
}

// The entries after growing from entries, doubling; 0 past the most that an int32_t counts or,
// given in bytes, past cap.
inline int64_t grown_entries(int32_t entries, int64_t cap)
{
    const int64_t grown = entries > 0 ? int64_t{entries} * 2 : condition_stack_first_entries;
    const int64_t most = cap / static_cast<int64_t>(sizeof(int32_t));
    if (entries >= most || entries >= INT32_MAX / 2) {
        return 0;
    }
    return grown < most ? grown : most;
}

inline int32_t *grown_stack(int32_t *stack, int64_t entries)
{
    return static_cast<int32_t *>(
        yyrealloc(stack, static_cast<std::size_t>(entries) * sizeof(int32_t)));
}

}  // namespace tablescan::detail

#endif
