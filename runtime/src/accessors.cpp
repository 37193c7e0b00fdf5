// The accessors: each reads or sets one public variable, or names the current buffer, and does
// nothing else.
#include "tablescan/internal.h"

extern "C" {

int32_t yyget_lineno(void)
{
    return yylineno;
}
FILE *yyget_in(void)
{
    return yyin;
}
FILE *yyget_out(void)
{
    return yyout;
}
int32_t yyget_leng(void)
{
    return yyleng;
}
char *yyget_text(void)
{
    return yytext;
}
int32_t yyget_debug(void)
{
    return yy_debug_flag;
}
void yyset_lineno(int32_t line_number)
{
    yylineno = line_number;
}
void yyset_in(FILE *stream)
{
    yyin = stream;
}
void yyset_out(FILE *stream)
{
    yyout = stream;
}
void yyset_debug(int32_t flag)
{
    yy_debug_flag = flag;
}
yy_buffer_state *yyget_current_buffer(void)
{
    return yy_current_buffer();
}
}
