/* The bridge between the demo's C code and its scanner (demo_scanner.cpp), which instantiates
 * the runtime's token loop over the demo's table set.
 *
 * This header compiles as C and as C++. */
#ifndef DEMO_SCANNER_H
#define DEMO_SCANNER_H

#include "tablescan/buffer.h"
#include "tablescan/scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The rule actions, defined by the C program. Each runs with yytext, yyleng and yylineno set
 * for its token and returns 0 to go on scanning, or a nonzero value for yylex to return. */
int demo_number(void); /* rule 1: one or more digits */
int demo_word(void);   /* rule 2: a letter, then letters and digits */
int demo_other(void);  /* rule 3: any other byte */

/* The character-input service for these actions: the next byte of the input as 0 to 255, or 0
 * at the end of input (after yywrap has returned nonzero). */
int demo_input(void);

#ifdef __cplusplus
}
#endif

#endif
