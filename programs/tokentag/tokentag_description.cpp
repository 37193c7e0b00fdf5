// What tokentag --help says it does.
#include "tablescan/filter_arguments.h"

extern "C" const char yy_filter_description[] =
    "Writes a line \"NUMBER\" for each run of digits and \"WORD\" for each letter with the\n"
    "letters and digits after it, and copies every other byte of its input.\n";
