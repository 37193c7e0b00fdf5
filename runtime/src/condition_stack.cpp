// Start conditions for actions, in C: switching, reading, and a stack of saved conditions. The
// stack grows by doubling; yylex_destroy frees it.
#include "condition_stack_growth.hpp"
#include "tablescan/internal.h"

using tablescan::detail::grown_entries;
using tablescan::detail::grown_stack;
using tablescan::detail::valid_condition;

namespace {

constexpr const char *bad_condition = "bad start condition in yy_begin_condition()";
constexpr const char *bad_pushed = "bad start condition in yy_push_condition()";
constexpr const char *push_out_of_memory = "out of dynamic memory in yy_push_condition()";
constexpr const char *pop_of_empty = "empty condition stack in yy_pop_condition()";
constexpr const char *top_of_empty = "empty condition stack in yy_top_condition()";

}  // namespace

extern "C" {

void yy_begin_condition(int condition)
{
    if (!valid_condition(condition)) {
        yy_fatal_error(bad_condition);
    }
    yy_start = 1 + 2 * condition;
}

int yy_current_condition(void)
{
    return yy_start > 0 ? (yy_start - 1) / 2 : 0;
}

void yy_push_condition(int condition)
{
    if (!valid_condition(condition)) {
        yy_fatal_error(bad_pushed);
    }
    if (yy_condition_stack_depth == yy_condition_stack_max) {
        const int64_t entries = grown_entries(yy_condition_stack_max, INT64_MAX);
        int32_t *const stack = entries == 0 ? nullptr : grown_stack(yy_condition_stack, entries);
        if (stack == nullptr) {
            yy_fatal_error(push_out_of_memory);
        }
        yy_condition_stack = stack;
        yy_condition_stack_max = static_cast<int32_t>(entries);
    }
    yy_condition_stack[yy_condition_stack_depth++] = yy_current_condition();
    yy_start = 1 + 2 * condition;
}

void yy_pop_condition(void)
{
    if (yy_condition_stack_depth == 0) {
        yy_fatal_error(pop_of_empty);
    }
    yy_start = 1 + 2 * yy_condition_stack[--yy_condition_stack_depth];
}

int yy_top_condition(void)
{
    if (yy_condition_stack_depth == 0) {
        yy_fatal_error(top_of_empty);
    }
    return yy_condition_stack[yy_condition_stack_depth - 1];
}

int yy_condition_depth(void)
{
    return yy_condition_stack_depth;
}

}  // extern "C"
