/* A fatal handler written in C, which leaves by longjmp. */
#include <setjmp.h>
#include <stddef.h>

#include "fatal_cases.h"
#include "tablescan/scanner.h"

static jmp_buf escape;
static const char *caught;

static void leave(const char *message)
{
    caught = message;
    longjmp(escape, 1);
}

const char *leave_by_longjmp(void (*provoke)(void))
{
    void (*const previous)(const char *) = yyset_fatal_handler(leave);
    caught = NULL;
    if (setjmp(escape) == 0) {
        provoke();
    }
    yyset_fatal_handler(previous);
    return caught;
}
