// Making, initialising, flushing and loading buffers, and restarting the scanner on a stream.
#include <cerrno>

#include <unistd.h>

#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

namespace {

constexpr const char *state_stack_out_of_memory = "out of dynamic memory in yylex()";

}  // namespace

template <class St>
yy_buffer_state *create_buffer(St st, FILE *stream, int32_t size)
{
    static constexpr const char *out_of_memory = "out of dynamic memory in yy_create_buffer()";
    // A negative size has no array of size + 2 bytes.
    if (size < 0) {
        st.fail(out_of_memory);
    }
    auto *buffer = static_cast<yy_buffer_state *>(yyalloc(sizeof(yy_buffer_state)));
    if (buffer == nullptr) {
        st.fail(out_of_memory);
    }
    buffer->capacity = static_cast<uint32_t>(size);
    buffer->chars = static_cast<char *>(yyalloc(static_cast<size_t>(size) + 2));
    if (buffer->chars == nullptr) {
        // Nobody holds the record yet: a fatal handler that leaves would lose it.
        yyfree(buffer);
        st.fail(out_of_memory);
    }
    buffer->owns_chars = 1;
    init_buffer(st, buffer, stream);
    note_made_buffer(st, buffer);
    return buffer;
}

// Leaves errno as it found it, whatever isatty does to it.
template <class St>
void init_buffer(St st, yy_buffer_state *buffer, FILE *stream)
{
    const int saved_errno = errno;
    flush_buffer(st, buffer);
    buffer->source = stream;
    buffer->refillable = 1;
    if (buffer != st.current_buffer()) {
        buffer->line_number = 1;
        buffer->column = 0;
    }
    buffer->interactive = stream != nullptr && isatty(fileno(stream)) > 0 ? 1 : 0;
    errno = saved_errno;
}

template <class St>
void flush_buffer(St st, yy_buffer_state *buffer)
{
    if (buffer == nullptr) {
        return;
    }
    buffer->length = 0;
    buffer->chars[0] = '\0';
    buffer->chars[1] = '\0';
    buffer->resume_pos = buffer->chars;
    buffer->at_line_start = 1;
    buffer->status = tablescan::BUF_NEW;
    if (buffer == st.current_buffer()) {
        load_buffer_state(st);
    }
}

template <class St>
void load_buffer_state(St st)
{
    yy_buffer_state *const buffer = st.current_buffer();
    if constexpr (!St::fixed_limits) {
        // An object walks a token of any length that the buffer holds.
        fit_state_stack(st.record(), buffer->capacity);
    }
    st.n_chars() = buffer->length;
    st.text_ptr() = st.c_buf_p() = buffer->resume_pos;
    st.in() = buffer->source;
    st.hold_char() = *st.c_buf_p();
}

template <class St>
void restart(St st, FILE *stream)
{
    if (st.current_buffer() == nullptr) {
        ensure_buffer_stack(st);
        st.buffer_stack()[st.buffer_stack_top()] =
            create_buffer(st, st.in(), YY_DEFAULT_BUFFER_CAPACITY);
    }
    init_buffer(st, st.current_buffer(), stream);
    load_buffer_state(st);
}

template <class St>
void enter_scanner(St st)
{
    if (st.init() == 0) {
        st.init() = 1;
        if (st.state_buf() == nullptr) {
            st.state_buf() = static_cast<int32_t *>(
                yyalloc(static_cast<size_t>(st.state_stack_entries()) * sizeof(int32_t)));
            if (st.state_buf() == nullptr) {
                st.fail(state_stack_out_of_memory);
            }
        }
        if (st.start() == 0) {
            st.start() = 1;
        }
        // An object's input is what it was made on; it reads nothing else.
        if (St::fixed_limits && st.in() == nullptr) {
            st.in() = stdin;
        }
        if (st.out() == nullptr) {
            st.out() = stdout;
        }
        // A buffer made current before the set-up may have had bytes taken from it by input(),
        // which takes them without the set-up (character_input.hpp, 3): its record is brought
        // up to where they left the scan position before it is loaded. Otherwise this changes
        // nothing: the record holds the position, the valid length and the byte in place.
        if (st.current_buffer() != nullptr && st.c_buf_p() != nullptr) {
            *st.c_buf_p() = st.hold_char();
            st.current_buffer()->resume_pos = st.c_buf_p();
            st.current_buffer()->length = st.n_chars();
        }
    } else if (st.current_buffer() != nullptr && st.c_buf_p() != nullptr) {
        return;
    }
    if (st.current_buffer() == nullptr) {
        ensure_buffer_stack(st);
        st.buffer_stack()[st.buffer_stack_top()] =
            create_buffer(st, st.in(), YY_DEFAULT_BUFFER_CAPACITY);
    }
    load_buffer_state(st);
}

#define TABLESCAN_INSTANTIATE(St)                                                                  \
    template yy_buffer_state *create_buffer(St, FILE *, int32_t);                                  \
    template void init_buffer(St, yy_buffer_state *, FILE *);                                      \
    template void flush_buffer(St, yy_buffer_state *);                                             \
    template void load_buffer_state(St);                                                           \
    template void restart(St, FILE *);                                                             \
    template void enter_scanner(St);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

#ifndef YY_OBJECT_INSTANTIATIONS

extern "C" {

yy_buffer_state *yy_create_buffer(FILE *stream, int32_t size)
{
    return tablescan::detail::create_buffer(tablescan::process_wide{}, stream, size);
}

void yy_init_buffer(yy_buffer_state *buffer, FILE *stream)
{
    tablescan::detail::init_buffer(tablescan::process_wide{}, buffer, stream);
}

void yy_flush_buffer(yy_buffer_state *buffer)
{
    tablescan::detail::flush_buffer(tablescan::process_wide{}, buffer);
}

void yy_load_buffer_state(void)
{
    tablescan::detail::load_buffer_state(tablescan::process_wide{});
}

void yyrestart(FILE *stream)
{
    tablescan::detail::restart(tablescan::process_wide{}, stream);
}

void yy_enter_scanner(void)
{
    tablescan::detail::enter_scanner(tablescan::process_wide{});
}
}

#endif
