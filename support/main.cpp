// The driver of a filter that has no main of its own: scan until the end of input.
#include <cstdlib>

#include "tablescan/finish_output.h"
#include "tablescan/scanner.h"

int main()
{
    yy_prepare_output();
    while (yylex() != 0) {
    }
    return yy_finish_output();
}
