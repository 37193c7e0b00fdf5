/* The scanner: its public state, the entry point and the services for rule actions.
 *
 * There is one scanner per process. Its state lives in the process-wide variables below;
 * nothing is reentrant. Unrecoverable conditions end the process through yy_fatal_error
 * with a one-line message on standard error and exit status 2, unless a fatal handler installed
 * with yyset_fatal_handler leaves first.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_SCANNER_H
#define TABLESCAN_SCANNER_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size of yytext, the terminating 0 byte included: a token may hold at most YYLMAX - 1 bytes. */
enum { YYLMAX = 8192 };

extern char yytext[YYLMAX];   /* text of the current token, kept text first, NUL-terminated */
extern int32_t yyleng;        /* length of yytext, kept text included */
extern FILE *yyin;            /* the stream every refill reads */
extern FILE *yyout;           /* where yy_echo writes */
extern int32_t yylineno;      /* line counter, starts at 1 */
extern char *yytext_ptr;      /* start of the current token inside the current buffer */
extern int32_t yy_debug_flag; /* only its accessors touch it */

/* Scans until an action ends the call; returns 0 when the end of input ends it. */
int yylex(void);

/* End-of-input hook: nonzero when there is no more input. The support library's returns 1. */
int yywrap(void);

/* Services for rule actions. */
void yy_echo(void);      /* writes the yyleng bytes of yytext to yyout */
void yy_keep_text(void); /* keeps the token's text as the start of the next token's text */
void yyunput(int32_t c, char *token_start); /* pushes byte c back in front of the scan position */

/* Start conditions: the condition the next token is scanned in, 0 (the initial one) before the
 * first token too, and a stack of saved conditions for constructs that nest. A condition
 * below 0 or too large for yy_start, and a pop or top of an empty stack, are fatal errors. */
void yy_begin_condition(int condition); /* the next token is scanned in condition */
int yy_current_condition(void);
void yy_push_condition(int condition); /* saves the current condition, then begins condition */
void yy_pop_condition(void);           /* begins the condition on top of the stack, removing it */
int yy_top_condition(void);            /* the condition on top of the stack */
int yy_condition_depth(void);          /* the number of conditions on the stack */

/* Calls the fatal handler, if one is installed, with message; when there is none, or it returns,
 * writes message and a newline to standard error and exits with status 2. */
#if defined(__cplusplus)
[[noreturn]]
#elif defined(__GNUC__)
__attribute__((noreturn))
#endif
void yy_fatal_error(const char *message);

/* Installs handler as the fatal handler (null: the default again) and returns the one it
 * replaces (null at first). The handler gets the message and may leave by longjmp or, in C++,
 * by throwing; afterwards yylex_destroy frees what the runtime owns and a new scan starts
 * afresh. The handler must not call into the scanner other than yylex_destroy. */
void (*yyset_fatal_handler(void (*handler)(const char *message)))(const char *message);

/* Accessors. */
int32_t yyget_lineno(void);
FILE *yyget_in(void);
FILE *yyget_out(void);
int32_t yyget_leng(void);
char *yyget_text(void);
int32_t yyget_debug(void);
void yyset_lineno(int32_t line_number);
void yyset_in(FILE *stream);
void yyset_out(FILE *stream);
void yyset_debug(int32_t flag);

/* Frees every buffer on the buffer stack, the buffer stack, the state stack and the condition
 * stack, and resets the
 * scanner so that the next yylex call starts afresh. Always returns 0. */
int yylex_destroy(void);

#ifdef __cplusplus
}
#endif

#endif
