// wordtally: copies its input without its words, then prints how many words and letters it saw.
#include <cinttypes>
#include <cstdio>

#include "counters.h"
#include "tablescan/finish_output.h"
#include "tablescan/scanner.h"

int main()
{
    yy_prepare_output();
    yylex();
    std::printf("%" PRId64 " words %" PRId64 " chars\n", num_words, num_chars);
    return yy_finish_output();
}
