// Start conditions of scanner objects: switching and the stack of saved conditions, which grows
// by doubling up to the object's length cap and is freed by its reset and destruction.
#include "condition_stack_growth.hpp"
#include "tablescan/object_state.hpp"

namespace {

constexpr const char *object_bad_condition = "bad start condition in a scanner object";
constexpr const char *object_too_deep =
    "condition stack too deep, exceeds the scanner's length cap";
constexpr const char *object_out_of_memory = "out of dynamic memory in a scanner object";
constexpr const char *object_pop_of_empty = "pop of an empty condition stack";
constexpr const char *object_top_of_empty = "top of an empty condition stack";

}  // namespace

namespace tablescan::detail {

namespace {

// A condition of the object's table set: its start states are rows of the automaton.
bool object_condition(const object_record &r, int condition)
{
    return condition >= 0 && condition < r.conditions;
}

}  // namespace

void set_object_condition(object_record &r, int condition)
{
    if (!object_condition(r, condition)) {
        fail_object(r, object_bad_condition);
    }
    r.start = 1 + 2 * condition;
}

void push_object_condition(object_record &r, int condition)
{
    if (!object_condition(r, condition)) {
        fail_object(r, object_bad_condition);
    }
    if (r.condition_depth == r.condition_capacity) {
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
    r.condition_stack[r.condition_depth++] = r.start > 0 ? (r.start - 1) / 2 : 0;
    r.start = 1 + 2 * condition;
}

void pop_object_condition(object_record &r)
{
    if (r.condition_depth == 0) {
        fail_object(r, object_pop_of_empty);
    }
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
