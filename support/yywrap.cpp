// The end-of-input hook of a filter: the end of the first input is the end of scanning.
#include "tablescan/scanner.h"

extern "C" int yywrap(void)
{
    return 1;
}
