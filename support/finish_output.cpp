#include "finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" int yy_finish_output(void)
{
    errno = 0;
    const bool flush_failed = std::fflush(stdout) != 0;
    if (!flush_failed && !std::ferror(stdout)) {
        return 0;
    }
    // An error from an earlier write may have left no reason in errno.
    const int reason = errno;
    if (reason != 0) {
        std::fprintf(stderr, "write error: %s\n", std::strerror(reason));
    } else {
        std::fprintf(stderr, "write error\n");
    }
    return 2;
}
