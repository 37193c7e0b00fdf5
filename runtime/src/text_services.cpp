// The text services for rule actions and the byte helpers of token set-up.
#include "tablescan/internal.h"
#include "tablescan/output.hpp"
#include "tablescan/state_access.hpp"

extern "C" {

void yy_strncpy(char *destination, const char *source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = source[i];
    }
}

int32_t yy_strlen(const char *text)
{
    int32_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

// One write of the whole token, kept text included; a failing stream is not reported.
void yy_echo(void)
{
    tablescan::echo(tablescan::process_wide{});
}

// The next match is copied into yytext behind the text before the token's first 0 byte.
void yy_keep_text(void)
{
    yy_more_offset = yy_strlen(yytext);
}
}
