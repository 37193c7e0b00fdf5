// The scanner's process-wide state, with the values it has when the process starts.
#include "tablescan/internal.h"

extern "C" {

char yytext[YYLMAX];
int32_t yyleng = 0;
FILE *yyin = nullptr;
FILE *yyout = nullptr;
int32_t yylineno = 1;
char *yytext_ptr = nullptr;
int32_t yy_debug_flag = 0;

char *yy_c_buf_p = nullptr;
// The byte that belongs at yy_c_buf_p; unput writes it back there before it moves the position.
char yy_hold_char = 0;
int32_t yy_n_chars = 0;
int32_t yy_init = 0;
// 1 + 2 x condition once one is set, so condition 3 gives 7; 0 until then.
int32_t yy_start = 0;
int32_t yy_did_buffer_switch_on_eof = 0;
int32_t *yy_state_buf = nullptr;
int32_t *yy_state_ptr = nullptr;
int32_t yy_lp = 0;
int32_t yy_more_offset = 0;
int32_t yy_prev_more_offset = 0;

yy_buffer_state **yy_buffer_stack = nullptr;
// Index of the current entry, not a count: 0 also fits a stack holding one buffer.
uint32_t yy_buffer_stack_top = 0;
uint32_t yy_buffer_stack_max = 0;

int32_t *yy_condition_stack = nullptr;
int32_t yy_condition_stack_depth = 0;
int32_t yy_condition_stack_max = 0;
}
