// Making, initialising, flushing and loading buffers, and restarting the scanner on a stream.
#include <cerrno>

#include <unistd.h>

#include "tablescan/internal.h"

extern "C" {

yy_buffer_state *yy_create_buffer(FILE *stream, int32_t size)
{
    static constexpr const char *out_of_memory = "out of dynamic memory in yy_create_buffer()";
    // A negative size has no array of size + 2 bytes.
    if (size < 0) {
        yy_fatal_error(out_of_memory);
    }
    auto *buffer = static_cast<yy_buffer_state *>(yyalloc(sizeof(yy_buffer_state)));
    if (buffer == nullptr) {
        yy_fatal_error(out_of_memory);
    }
    buffer->capacity = static_cast<uint32_t>(size);
    buffer->chars = static_cast<char *>(yyalloc(static_cast<size_t>(size) + 2));
    if (buffer->chars == nullptr) {
        // Nobody holds the record yet: a fatal handler that leaves would lose it.
        yyfree(buffer);
        yy_fatal_error(out_of_memory);
    }
    buffer->owns_chars = 1;
    yy_init_buffer(buffer, stream);
    return buffer;
}

// Leaves errno as it found it, whatever isatty does to it.
void yy_init_buffer(yy_buffer_state *buffer, FILE *stream)
{
    const int saved_errno = errno;
    yy_flush_buffer(buffer);
    buffer->source = stream;
    buffer->refillable = 1;
    if (buffer != yy_current_buffer()) {
        buffer->line_number = 1;
        buffer->column = 0;
    }
    buffer->interactive = stream != nullptr && isatty(fileno(stream)) > 0 ? 1 : 0;
    errno = saved_errno;
}

void yy_flush_buffer(yy_buffer_state *buffer)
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
    if (buffer == yy_current_buffer()) {
        yy_load_buffer_state();
    }
}

void yy_load_buffer_state(void)
{
    yy_buffer_state *const buffer = yy_current_buffer();
    yy_n_chars = buffer->length;
    yytext_ptr = yy_c_buf_p = buffer->resume_pos;
    yyin = buffer->source;
    yy_hold_char = *yy_c_buf_p;
}

void yyrestart(FILE *stream)
{
    if (yy_current_buffer() == nullptr) {
        yyensure_buffer_stack();
        yy_buffer_stack[yy_buffer_stack_top] = yy_create_buffer(yyin, YY_DEFAULT_BUFFER_CAPACITY);
    }
    yy_init_buffer(yy_current_buffer(), stream);
    yy_load_buffer_state();
}

void yy_enter_scanner(void)
{
    if (yy_init == 0) {
        yy_init = 1;
        if (yy_state_buf == nullptr) {
            yy_state_buf =
                static_cast<int32_t *>(yyalloc(YY_STATE_STACK_ENTRIES * sizeof(int32_t)));
            if (yy_state_buf == nullptr) {
                yy_fatal_error("out of dynamic memory in yylex()");
            }
        }
        if (yy_start == 0) {
            yy_start = 1;
        }
        if (yyin == nullptr) {
            yyin = stdin;
        }
        if (yyout == nullptr) {
            yyout = stdout;
        }
    } else if (yy_current_buffer() != nullptr && yy_c_buf_p != nullptr) {
        return;
    }
    if (yy_current_buffer() == nullptr) {
        yyensure_buffer_stack();
        yy_buffer_stack[yy_buffer_stack_top] = yy_create_buffer(yyin, YY_DEFAULT_BUFFER_CAPACITY);
    }
    yy_load_buffer_state();
}
}
