// The buffer operations, written once over a state access (state_access.hpp): making, flushing,
// switching, stacking and deleting buffers, scanning from memory, the refill, push-back and
// teardown. The runtime library instantiates them for the process-wide scanner, whose C
// functions (buffer.h, scanner.h, internal.h) call them, and for scanner objects.
#ifndef TABLESCAN_BUFFER_OPERATIONS_HPP
#define TABLESCAN_BUFFER_OPERATIONS_HPP

#include <cstdint>
#include <cstdio>

#include "buffer.h"

namespace tablescan::detail {

// Each does what the C function of the same meaning does (buffer.h, scanner.h, internal.h), to
// the scanner that st names.
template <class St>
yy_buffer_state *create_buffer(St st, FILE *stream, int32_t size);
template <class St>
void init_buffer(St st, yy_buffer_state *buffer, FILE *stream);
template <class St>
void flush_buffer(St st, yy_buffer_state *buffer);
template <class St>
void load_buffer_state(St st);
template <class St>
void restart(St st, FILE *stream);
template <class St>
void enter_scanner(St st);

// Makes sure the buffer stack exists, and grows it when the top is its last entry; false, with
// nothing changed, when there is no memory for it.
template <class St>
bool try_ensure_buffer_stack(St st);
// As try_ensure_buffer_stack, failing when there is no memory.
template <class St>
void ensure_buffer_stack(St st);
// Reports a buffer stack that cannot be made or grown.
template <class St>
[[noreturn]] void buffer_stack_out_of_memory(St st);
// switch_to_buffer once the stack has been made sure of: the rest of the switch.
template <class St>
void switch_on_stack(St st, yy_buffer_state *buffer);
template <class St>
void switch_to_buffer(St st, yy_buffer_state *buffer);
template <class St>
void push_buffer_state(St st, yy_buffer_state *buffer);
template <class St>
void pop_buffer_state(St st);
template <class St>
void delete_buffer(St st, yy_buffer_state *buffer);

template <class St>
yy_buffer_state *scan_buffer(St st, char *base, uint32_t size);
template <class St>
yy_buffer_state *scan_bytes(St st, const char *bytes, int32_t len);
template <class St>
yy_buffer_state *scan_string(St st, const char *str);

template <class St>
int32_t get_next_buffer(St st, bool retry_interrupted);

// A scanner object frees every buffer it made and did not delete with itself, also those that a
// switch set aside; the process-wide scanner leaves them to its caller.
template <class St>
void note_made_buffer([[maybe_unused]] St st, [[maybe_unused]] yy_buffer_state *buffer)
{
    if constexpr (requires { st.record(); }) {
        note_made(st.record(), buffer);
    }
}
template <class St>
void note_deleted_buffer([[maybe_unused]] St st, [[maybe_unused]] yy_buffer_state *buffer)
{
    if constexpr (requires { st.record(); }) {
        note_deleted(st.record(), buffer);
    }
}
template <class St>
void unput(St st, int32_t c, char *token_start);
// Frees every buffer, the buffer stack and the state stack; the variables are then reset by
// the caller.
template <class St>
void free_scanner(St st);

}  // namespace tablescan::detail

#endif
