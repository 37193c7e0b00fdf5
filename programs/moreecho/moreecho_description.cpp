// What moreecho --help says it does.
#include "tablescan/filter_arguments.h"

extern "C" const char yy_filter_description[] =
    "Copies its input, but every \"mega-\" is written and written again in front of the next\n"
    "token, so that \"mega-kludge\" comes out as \"mega-mega-kludge\".\n";
