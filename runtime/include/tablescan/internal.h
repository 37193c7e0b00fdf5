/* The runtime's internal state and steps, shared between the runtime library and the token
 * loop that each scanner instantiates (token_loop.hpp). Not an interface for embedding code:
 * use scanner.h and buffer.h.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_INTERNAL_H
#define TABLESCAN_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "buffer.h"
#include "scanner.h"

#ifdef __cplusplus
/* The values of yy_buffer_state.status and the outcomes of a refill. Their short names would
 * stand in a consumer's way, so C does not see them at all, and C++ sees them only in the
 * namespace of the token loop, which is the one consumer of them outside the runtime. */
namespace tablescan {

/* Values of yy_buffer_state.status. */
enum { BUF_NEW = 0, BUF_NORMAL = 1, BUF_EOF_PENDING = 2 };

/* Outcomes of a refill. */
enum { REFILL_CONTINUE = 0, REFILL_END_OF_INPUT = 1, REFILL_LAST_MATCH = 2 };

} /* namespace tablescan */

extern "C" {
#endif

enum {
    YY_DEFAULT_BUFFER_CAPACITY = 16384, /* the buffer the first yylex call and yyrestart make */
    YY_READ_CHUNK = 8192,               /* the most one refill asks the stream for */
    YY_STATE_STACK_ENTRIES = 16386,     /* default capacity plus the two sentinel bytes */
    YY_BUFFER_STACK_GROWTH = 8          /* entries added each time the buffer stack grows */
};

/* Matching state. */
extern char *yy_c_buf_p;   /* scan position inside the current buffer */
extern char yy_hold_char;  /* the byte that belongs at yy_c_buf_p, where a 0 may stand */
extern int32_t yy_n_chars; /* number of valid bytes in the current buffer */
extern int32_t yy_init;    /* 1 once the first yylex call has set the runtime up */
extern int32_t yy_start;   /* start state: 1 + 2 * start condition */
extern int32_t yy_did_buffer_switch_on_eof; /* set by every buffer switch; read after yywrap */
extern int32_t *yy_state_buf;               /* the state stack, YY_STATE_STACK_ENTRIES entries */
extern int32_t *yy_state_ptr;               /* next free entry of the state stack */
extern int32_t yy_lp;               /* accept-list position of the rule chosen by the last match */
extern int32_t yy_more_offset;      /* length of the text kept for the next match */
extern int32_t yy_prev_more_offset; /* length of the text kept for the current match */

/* The buffer stack: its top entry is the current buffer; entries above the top are null. */
extern yy_buffer_state **yy_buffer_stack;
extern uint32_t yy_buffer_stack_top;
extern uint32_t yy_buffer_stack_max;

/* The condition stack: yy_condition_stack_depth saved conditions, bottom first, in an array of
 * yy_condition_stack_max entries that grows as needed. */
extern int32_t *yy_condition_stack;
extern int32_t yy_condition_stack_depth;
extern int32_t yy_condition_stack_max;

/* The current buffer, or null when there is none. */
static inline yy_buffer_state *yy_current_buffer(void)
{
    return yy_buffer_stack ? yy_buffer_stack[yy_buffer_stack_top] : (yy_buffer_state *)0;
}

/* Called on entry to yylex: sets the runtime up on the first call, and makes a buffer on yyin
 * whenever no buffer is current. */
void yy_enter_scanner(void);

void yy_init_buffer(yy_buffer_state *buffer, FILE *stream);
void yy_load_buffer_state(void);
void yyensure_buffer_stack(void);
/* Refill: keeps the pending text, reads more and tells the caller how to go on (one of the
 * REFILL_ outcomes). A read, a block or a terminal's line, that an interruption ended before any
 * byte arrived is made again when retry_interrupted is nonzero, and fatal otherwise. */
int32_t yy_get_next_buffer(int retry_interrupted);

/* Copies exactly count bytes, 0 bytes included; adds no terminator. */
void yy_strncpy(char *destination, const char *source, int32_t count);
/* Number of bytes before the first 0 byte. */
int32_t yy_strlen(const char *text);

#ifdef __cplusplus
}
#endif

#endif
