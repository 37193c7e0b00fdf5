// The allocation hooks: every allocation of the runtime passes through them.
#include <cstdlib>

#include "tablescan/internal.h"

extern "C" {

void *yyalloc(size_t size)
{
    return std::malloc(size);
}

void *yyrealloc(void *ptr, size_t size)
{
    return std::realloc(ptr, size);
}

void yyfree(void *ptr)
{
    std::free(ptr);
}
}
