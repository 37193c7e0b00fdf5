// wordtally: copies its input without its words, then prints how many words and letters it saw.
#include <cinttypes>
#include <cstdio>

#include "counters.h"
#include "tablescan/filter_arguments.h"
#include "tablescan/finish_output.h"
#include "tablescan/scanner.h"

int main(int argc, char **argv)
{
    if (const int status = yy_filter_arguments(argc, argv); status >= 0) {
        return status;
    }
    yy_stop_on_write_error();
    yy_prepare_output();
    yylex();
    std::printf("%" PRId64 " words %" PRId64 " chars\n", num_words, num_chars);
    return yy_finish_output();
}
