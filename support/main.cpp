// The driver of a filter that has no main of its own: refuse arguments, then scan until the end
// of input.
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
    while (yylex() != 0) {
    }
    return yy_finish_output();
}
