// The one way out for every condition the runtime cannot recover from.
#include <cstdio>
#include <cstdlib>

#include "tablescan/internal.h"

// Exits through the normal path, so that output held in buffered streams is still written.
extern "C" [[noreturn]] void yy_fatal_error(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    std::exit(2);
}
