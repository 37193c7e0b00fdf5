// The buffer stack: growing it, and switching, pushing, popping and deleting buffers.
#include <cstring>

#include "buffer_stack_steps.h"
#include "tablescan/internal.h"

namespace {

constexpr const char *out_of_memory = "out of dynamic memory in yyensure_buffer_stack()";

// Writes the held byte back and saves the scan position and valid length in the current record.
void save_current_buffer()
{
    yy_buffer_state *const current = yy_current_buffer();
    if (current == nullptr) {
        return;
    }
    *yy_c_buf_p = yy_hold_char;
    current->resume_pos = yy_c_buf_p;
    current->length = yy_n_chars;
}

bool is_on_stack(const yy_buffer_state *buffer)
{
    for (uint32_t i = 0; yy_buffer_stack != nullptr && i <= yy_buffer_stack_top; ++i) {
        if (yy_buffer_stack[i] == buffer) {
            return true;
        }
    }
    return false;
}

}  // namespace

void yy_buffer_stack_out_of_memory()
{
    yy_fatal_error(out_of_memory);
}

bool yy_try_ensure_buffer_stack()
{
    if (yy_buffer_stack == nullptr) {
        yy_buffer_stack = static_cast<yy_buffer_state **>(yyalloc(sizeof(yy_buffer_state *)));
        if (yy_buffer_stack == nullptr) {
            return false;
        }
        yy_buffer_stack[0] = nullptr;
        yy_buffer_stack_max = 1;
        yy_buffer_stack_top = 0;
        return true;
    }
    if (yy_buffer_stack_top < yy_buffer_stack_max - 1) {
        return true;
    }
    const uint32_t grown = yy_buffer_stack_max + YY_BUFFER_STACK_GROWTH;
    auto *stack = static_cast<yy_buffer_state **>(
        yyrealloc(yy_buffer_stack, grown * sizeof(yy_buffer_state *)));
    if (stack == nullptr) {
        return false;
    }
    std::memset(stack + yy_buffer_stack_max, 0, YY_BUFFER_STACK_GROWTH * sizeof(yy_buffer_state *));
    yy_buffer_stack = stack;
    yy_buffer_stack_max = grown;
    return true;
}

// Null while a buffer is current does nothing: the scanner keeps the buffer it has.
void yy_switch_on_stack(yy_buffer_state *buffer)
{
    if (buffer == yy_current_buffer() || buffer == nullptr) {
        return;
    }
    save_current_buffer();
    yy_buffer_stack[yy_buffer_stack_top] = buffer;
    yy_load_buffer_state();
    yy_did_buffer_switch_on_eof = 1;
}

extern "C" {

void yyensure_buffer_stack(void)
{
    if (!yy_try_ensure_buffer_stack()) {
        yy_buffer_stack_out_of_memory();
    }
}

void yy_switch_to_buffer(yy_buffer_state *buffer)
{
    yyensure_buffer_stack();
    yy_switch_on_stack(buffer);
}

// A record already on the stack is not pushed again: popping it twice would free it twice.
void yypush_buffer_state(yy_buffer_state *buffer)
{
    if (buffer == nullptr) {
        return;
    }
    yyensure_buffer_stack();
    if (is_on_stack(buffer)) {
        return;
    }
    if (yy_current_buffer() != nullptr) {
        save_current_buffer();
        ++yy_buffer_stack_top;
    }
    yy_buffer_stack[yy_buffer_stack_top] = buffer;
    yy_load_buffer_state();
    yy_did_buffer_switch_on_eof = 1;
}

void yypop_buffer_state(void)
{
    yy_buffer_state *const current = yy_current_buffer();
    if (current == nullptr) {
        return;
    }
    yy_delete_buffer(current);
    yy_buffer_stack[yy_buffer_stack_top] = nullptr;
    if (yy_buffer_stack_top > 0) {
        --yy_buffer_stack_top;
    }
    if (yy_current_buffer() != nullptr) {
        yy_load_buffer_state();
        yy_did_buffer_switch_on_eof = 1;
    }
}

// Every stack entry that refers to the record is cleared, the current one and any that a push
// covered, so that no entry is left pointing at freed memory.
void yy_delete_buffer(yy_buffer_state *buffer)
{
    if (buffer == nullptr) {
        return;
    }
    if (buffer == yy_current_buffer()) {
        // The scan position pointed into this record: a null one tells the next scan, input and
        // yyunput that no buffer is current.
        yy_c_buf_p = nullptr;
    }
    for (uint32_t i = 0; yy_buffer_stack != nullptr && i <= yy_buffer_stack_top; ++i) {
        if (yy_buffer_stack[i] == buffer) {
            yy_buffer_stack[i] = nullptr;
        }
    }
    if (buffer->owns_chars != 0) {
        yyfree(buffer->chars);
    }
    yyfree(buffer);
}
}
