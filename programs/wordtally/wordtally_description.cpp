// What wordtally --help says it does.
#include "tablescan/filter_arguments.h"

extern "C" const char yy_filter_description[] =
    "Copies its input with every word (a maximal run of the ASCII letters A-Z and a-z) removed,\n"
    "then writes the line \"N words M chars\": the number of words and of letters in them.\n";
