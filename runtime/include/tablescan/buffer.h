/* Input buffers: the record of one buffer, making and switching buffers, the buffer stack,
 * scanning from memory, and the allocation hooks through which all of the runtime's memory passes.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_BUFFER_H
#define TABLESCAN_BUFFER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One input buffer. chars holds capacity + 2 bytes: the valid bytes, then the two 0 bytes of
 * the end-of-buffer sentinel. */
struct yy_buffer_state {
    FILE *source;          /* stream the buffer is filled from; null for a memory buffer */
    char *chars;           /* the byte array */
    char *resume_pos;      /* scan position saved when the record stopped being current */
    uint32_t capacity;     /* usable size of chars, not counting the sentinel */
    int32_t length;        /* number of valid bytes, as saved when not current */
    int32_t owns_chars;    /* 1: deleting the record frees chars too */
    int32_t interactive;   /* 1: a refill reads at most one line */
    int32_t at_line_start; /* set by every flush; nothing reads it */
    int32_t line_number;   /* set by initialisation; nothing reads it */
    int32_t column;        /* set by initialisation; nothing reads it */
    int32_t refillable;    /* 0: the valid bytes are all the input this buffer will hold */
    int32_t status;        /* new, normal or end of file pending */
};
typedef struct yy_buffer_state yy_buffer_state;

/* A new record on stream (may be null) with a byte array of size + 2 bytes; not made current. */
yy_buffer_state *yy_create_buffer(FILE *stream, int32_t size);
/* Empties the record (null: nothing); if it is current, the scan goes on with a refill. */
void yy_flush_buffer(yy_buffer_state *buffer);
/* Restarts the current buffer, empty, on stream; makes one if there is none. */
void yyrestart(FILE *stream);

/* The current buffer: the top entry of the buffer stack; null when no buffer is current. */
yy_buffer_state *yyget_current_buffer(void);
/* Makes buffer current in place of the current one, which is set aside, not freed. */
void yy_switch_to_buffer(yy_buffer_state *buffer);
/* Frees the record (null: nothing) and, if it owns it, its byte array. */
void yy_delete_buffer(yy_buffer_state *buffer);
/* Makes buffer current above the current one, which keeps its place underneath. */
void yypush_buffer_state(yy_buffer_state *buffer);
/* Deletes the current record and goes back to the one below it, if any. */
void yypop_buffer_state(void);

/* The three yy_scan_ calls switch to the record they make, as yy_switch_to_buffer does: the
 * record that was current is set aside, not covered. To stack the new record instead, switch back
 * and push it: b = yyget_current_buffer(); n = yy_scan_string(s); yy_switch_to_buffer(b);
 * yypush_buffer_state(n);
 *
 * Scans the caller's region in place; its last two bytes must be 0. Null if it cannot be used. */
yy_buffer_state *yy_scan_buffer(char *base, uint32_t size);
/* Scans a copy of len bytes. */
yy_buffer_state *yy_scan_bytes(const char *bytes, int32_t len);
/* Scans a copy of a NUL-terminated string, the NUL excluded. */
yy_buffer_state *yy_scan_string(const char *str);

void *yyalloc(size_t size);
void *yyrealloc(void *ptr, size_t size);
void yyfree(void *ptr);

#ifdef __cplusplus
}
#endif

#endif
