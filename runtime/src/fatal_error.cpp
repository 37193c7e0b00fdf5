// The one way out for every condition the runtime cannot recover from, and the handler through
// which embedding code may take that way out itself.
#include <cstdio>
#include <cstdlib>

#include "tablescan/internal.h"

namespace {

// Installed by yyset_fatal_handler; null while the default (write the message, exit 2) is in force.
void (*fatal_handler)(const char *message) = nullptr;

}  // namespace

extern "C" void (*yyset_fatal_handler(void (*handler)(const char *message)))(const char *message)
{
    void (*const previous)(const char *) = fatal_handler;
    fatal_handler = handler;
    return previous;
}

// A handler may leave by longjmp or by throwing; nothing here needs unwinding. The text kept for
// the next match belongs to the scan it abandons, so it is dropped first: a scan after the
// teardown starts without it. When the handler returns, or there is none, the message goes to
// standard error and the process exits through the normal path, so that output held in buffered
// streams is still written.
extern "C" [[noreturn]] void yy_fatal_error(const char *message)
{
    if (fatal_handler != nullptr) {
        yy_more_offset = 0;
        yy_prev_more_offset = 0;
        fatal_handler(message);
    }
    std::fprintf(stderr, "%s\n", message);
    std::exit(2);
}
