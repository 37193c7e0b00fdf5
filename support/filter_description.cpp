// The description that --help prints for a filter that defines none of its own. It sits in a
// file of its own so that the linker takes it from the library only when the program lacks one.
#include "tablescan/filter_arguments.h"

extern "C" const char yy_filter_description[] =
    "Scans its input with rules of its own and writes what their actions make of it.\n";
