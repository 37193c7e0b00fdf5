// Start conditions for actions, in C: switching, reading, and a stack of saved conditions, for
// the process-wide scanner and for scanner objects. The stack grows by doubling; it is freed by
// the teardown (yylex_destroy, or the object's reset and destruction).
#include <cstddef>
#include <cstdint>

#include "tablescan/internal.h"
#include "tablescan/object_state.hpp"

namespace {

// Stores the active condition as a start state, 1 + 2 x condition, and keeps the saved ones as
// plain condition numbers, converting at each push and pop. The C functions work on the
// process-wide variables, while their counterparts in the namespace work on the object record they
// are given. Both share the range check and the growth rule, but report failures through
// yy_fatal_error or fail_object. The code after each check relies on that call not returning.
constexpr const char *bad_condition = "bad start condition in yy_begin_condition()";
constexpr const char *bad_pushed = "bad start condition in yy_push_condition()";
constexpr const char *push_out_of_memory = "out of dynamic memory in yy_push_condition()";
constexpr const char *pop_of_empty = "empty condition stack in yy_pop_condition()";
constexpr const char *top_of_empty = "empty condition stack in yy_top_condition()";
constexpr const char *object_bad_condition = "bad start condition in a scanner object";
constexpr const char *object_too_deep =
    "condition stack too deep, exceeds the scanner's length cap";
constexpr const char *object_out_of_memory = "out of dynamic memory in a scanner object";
constexpr const char *object_pop_of_empty = "pop of an empty condition stack";
constexpr const char *object_top_of_empty = "top of an empty condition stack";

constexpr int32_t first_entries = 16;

// A condition whose start state, 1 + 2 x condition, an int32_t holds.
bool valid_condition(int condition)
{
    // The upper limit is 1073741823, whose start state is 2147483647, exactly INT32_MAX, so 1 + 2
    // * condition cannot overflow.
    return condition >= 0 && condition <= (INT32_MAX - 1) / 2;
}

// The entries after growing from entries, doubling; 0 past the most that an int32_t counts or,
// given in bytes, past cap.
int64_t grown_entries(int32_t entries, int64_t cap)
{
    // Widened before doubling. With a cap of 100 bytes, most is 25, so the capacity goes from 0 to
    // 16, then to 25 rather than 32, and the next call returns 0.
    const int64_t grown = entries > 0 ? int64_t{entries} * 2 : first_entries;
    const int64_t most = cap / static_cast<int64_t>(sizeof(int32_t));
    if (entries >= most || entries >= INT32_MAX / 2) {
        return 0;
    }
    return grown < most ? grown : most;
}

// A null stack is fine for the first growth, since realloc then allocates.
int32_t *grown_stack(int32_t *stack, int64_t entries)
{
    return static_cast<int32_t *>(
        yyrealloc(stack, static_cast<std::size_t>(entries) * sizeof(int32_t)));
}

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
    // A start state of 0, as before the scanner's set-up, reads as condition 0; 7 reads as 3.
    return yy_start > 0 ? (yy_start - 1) / 2 : 0;
}

void yy_push_condition(int condition)
{
    if (!valid_condition(condition)) {
        yy_fatal_error(bad_pushed);
    }
    if (yy_condition_stack_depth == yy_condition_stack_max) {
        // INT64_MAX leaves the int32_t count as the only limit. Reaching it is reported as running
        // out of memory.
        const int64_t entries = grown_entries(yy_condition_stack_max, INT64_MAX);
        int32_t *const stack = entries == 0 ? nullptr : grown_stack(yy_condition_stack, entries);
        if (stack == nullptr) {
            yy_fatal_error(push_out_of_memory);
        }
        // Stored only after the null test: a failed realloc leaves the old block allocated, and
        // the old pointer and capacity still describe it.
        yy_condition_stack = stack;
        yy_condition_stack_max = static_cast<int32_t>(entries);
    }
    // The old condition must be saved before yy_start is overwritten. Pushing 3 from start state 1
    // saves 0 and sets 7; the pop restores 1.
    yy_condition_stack[yy_condition_stack_depth++] = yy_current_condition();
    yy_start = 1 + 2 * condition;
}

void yy_pop_condition(void)
{
    if (yy_condition_stack_depth == 0) {
        yy_fatal_error(pop_of_empty);
    }
    // No range check is needed, as pushes save only conditions read from a start state.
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

namespace tablescan::detail {

void set_object_condition(object_record &r, int condition)
{
    if (!valid_condition(condition)) {
        fail_object(r, object_bad_condition);
    }
    r.start = 1 + 2 * condition;
}

void push_object_condition(object_record &r, int condition)
{
    if (!valid_condition(condition)) {
        fail_object(r, object_bad_condition);
    }
    if (r.condition_depth == r.condition_capacity) {
        // The object's length cap, taken in bytes, bounds this stack too; hitting it gets a
        // message of its own, apart from a failed allocation.
        const int64_t entries = grown_entries(r.condition_capacity, r.length_cap);
        if (entries == 0) {
            fail_object(r, object_too_deep);
        }
        int32_t *const stack = grown_stack(r.condition_stack, entries);
        if (stack == nullptr) {
            fail_object(r, object_out_of_memory);
        }
        r.condition_stack = stack;
        r.condition_capacity = static_cast<int32_t>(entries);
    }
    // Reads the record's start state as yy_current_condition reads yy_start, with 0 counting as
    // condition 0.
    r.condition_stack[r.condition_depth++] = r.start > 0 ? (r.start - 1) / 2 : 0;
    r.start = 1 + 2 * condition;
}

void pop_object_condition(object_record &r)
{
    if (r.condition_depth == 0) {
        fail_object(r, object_pop_of_empty);
    }
    // The capacity is kept after a pop, so later pushes reuse the block.
    r.start = 1 + 2 * r.condition_stack[--r.condition_depth];
}

int top_object_condition(object_record &r)
{
    if (r.condition_depth == 0) {
        fail_object(r, object_top_of_empty);
    }
    return r.condition_stack[r.condition_depth - 1];
}

}  // namespace tablescan::detail
