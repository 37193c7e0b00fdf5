// The buffer stack: growing it, and switching, pushing, popping and deleting buffers.
#include <cstring>

#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

namespace {

constexpr const char *out_of_memory = "out of dynamic memory in yyensure_buffer_stack()";

// Writes the held byte back and saves the scan position and valid length in the current record.
template <class St>
void save_current_buffer(St st)
{
    yy_buffer_state *const current = st.current_buffer();
    if (current == nullptr) {
        return;
    }
    *st.c_buf_p() = st.hold_char();
    current->resume_pos = st.c_buf_p();
    current->length = st.n_chars();
}

template <class St>
bool is_on_stack(St st, const yy_buffer_state *buffer)
{
    for (uint32_t i = 0; st.buffer_stack() != nullptr && i <= st.buffer_stack_top(); ++i) {
        if (st.buffer_stack()[i] == buffer) {
            return true;
        }
    }
    return false;
}

}  // namespace

template <class St>
void buffer_stack_out_of_memory(St st)
{
    st.fail(out_of_memory);
}

template <class St>
bool try_ensure_buffer_stack(St st)
{
    if (st.buffer_stack() == nullptr) {
        st.buffer_stack() = static_cast<yy_buffer_state **>(yyalloc(sizeof(yy_buffer_state *)));
        if (st.buffer_stack() == nullptr) {
            return false;
        }
        st.buffer_stack()[0] = nullptr;
        st.buffer_stack_max() = 1;
        st.buffer_stack_top() = 0;
        return true;
    }
    if (st.buffer_stack_top() < st.buffer_stack_max() - 1) {
        return true;
    }
    const uint32_t grown = st.buffer_stack_max() + YY_BUFFER_STACK_GROWTH;
    auto *stack = static_cast<yy_buffer_state **>(
        yyrealloc(st.buffer_stack(), grown * sizeof(yy_buffer_state *)));
    if (stack == nullptr) {
        return false;
    }
    std::memset(stack + st.buffer_stack_max(), 0,
                YY_BUFFER_STACK_GROWTH * sizeof(yy_buffer_state *));
    st.buffer_stack() = stack;
    st.buffer_stack_max() = grown;
    return true;
}

// Null while a buffer is current does nothing: the scanner keeps the buffer it has.
template <class St>
void switch_on_stack(St st, yy_buffer_state *buffer)
{
    if (buffer == st.current_buffer() || buffer == nullptr) {
        return;
    }
    save_current_buffer(st);
    st.buffer_stack()[st.buffer_stack_top()] = buffer;
    load_buffer_state(st);
    st.did_buffer_switch_on_eof() = 1;
}

template <class St>
void ensure_buffer_stack(St st)
{
    if (!try_ensure_buffer_stack(st)) {
        buffer_stack_out_of_memory(st);
    }
}

template <class St>
void switch_to_buffer(St st, yy_buffer_state *buffer)
{
    ensure_buffer_stack(st);
    switch_on_stack(st, buffer);
}

// A record already on the stack is not pushed again: popping it twice would free it twice.
template <class St>
void push_buffer_state(St st, yy_buffer_state *buffer)
{
    if (buffer == nullptr) {
        return;
    }
    ensure_buffer_stack(st);
    if (is_on_stack(st, buffer)) {
        return;
    }
    if (st.current_buffer() != nullptr) {
        save_current_buffer(st);
        ++st.buffer_stack_top();
    }
    st.buffer_stack()[st.buffer_stack_top()] = buffer;
    load_buffer_state(st);
    st.did_buffer_switch_on_eof() = 1;
}

template <class St>
void pop_buffer_state(St st)
{
    yy_buffer_state *const current = st.current_buffer();
    if (current == nullptr) {
        return;
    }
    delete_buffer(st, current);
    st.buffer_stack()[st.buffer_stack_top()] = nullptr;
    if (st.buffer_stack_top() > 0) {
        --st.buffer_stack_top();
    }
    if (st.current_buffer() != nullptr) {
        load_buffer_state(st);
        st.did_buffer_switch_on_eof() = 1;
    }
}

// Every stack entry that refers to the record is cleared, the current one and any that a push
// covered, so that no entry is left pointing at freed memory.
template <class St>
void delete_buffer(St st, yy_buffer_state *buffer)
{
    if (buffer == nullptr) {
        return;
    }
    if (buffer == st.current_buffer()) {
        // The scan position pointed into this record: a null one tells the next scan, input and
        // yyunput that no buffer is current. The held byte goes with it, so that a held byte
        // other than 0 always stands for a scan position in a live buffer: input() takes such a
        // byte without testing the position (character_input.hpp, 3).
        st.c_buf_p() = nullptr;
        st.hold_char() = '\0';
    }
    for (uint32_t i = 0; st.buffer_stack() != nullptr && i <= st.buffer_stack_top(); ++i) {
        if (st.buffer_stack()[i] == buffer) {
            st.buffer_stack()[i] = nullptr;
        }
    }
    note_deleted_buffer(st, buffer);
    if (buffer->owns_chars != 0) {
        yyfree(buffer->chars);
    }
    yyfree(buffer);
}

#define TABLESCAN_INSTANTIATE(St)                                                                  \
    template void buffer_stack_out_of_memory(St);                                                  \
    template bool try_ensure_buffer_stack(St);                                                     \
    template void switch_on_stack(St, yy_buffer_state *);                                          \
    template void ensure_buffer_stack(St);                                                         \
    template void switch_to_buffer(St, yy_buffer_state *);                                         \
    template void push_buffer_state(St, yy_buffer_state *);                                        \
    template void pop_buffer_state(St);                                                            \
    template void delete_buffer(St, yy_buffer_state *);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

#ifndef YY_OBJECT_INSTANTIATIONS

extern "C" {

void yyensure_buffer_stack(void)
{
    tablescan::detail::ensure_buffer_stack(tablescan::process_wide{});
}

void yy_switch_to_buffer(yy_buffer_state *buffer)
{
    tablescan::detail::switch_to_buffer(tablescan::process_wide{}, buffer);
}

void yypush_buffer_state(yy_buffer_state *buffer)
{
    tablescan::detail::push_buffer_state(tablescan::process_wide{}, buffer);
}

void yypop_buffer_state(void)
{
    tablescan::detail::pop_buffer_state(tablescan::process_wide{});
}

void yy_delete_buffer(yy_buffer_state *buffer)
{
    tablescan::detail::delete_buffer(tablescan::process_wide{}, buffer);
}
}

#endif
