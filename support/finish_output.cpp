#include "tablescan/finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

extern "C" void yy_prepare_output(void)
{
    // Standard output is descriptor 1 also when yy_stop_on_write_error has put a stream of its
    // own, which has no descriptor, in its place.
    if (isatty(STDOUT_FILENO) != 0) {
        return;
    }
    // The C library takes the size only together with a buffer; the stream keeps this one until
    // the process ends. Without memory the stream keeps its default buffer.
    if (auto *buffer = static_cast<char *>(std::malloc(yy_output_buffer_size))) {
        (void)std::setvbuf(stdout, buffer, _IOFBF, yy_output_buffer_size);
    }
}

extern "C" int yy_finish_output(void)
{
    errno = 0;
    const bool flush_failed = std::fflush(stdout) != 0;
    if (!flush_failed && !std::ferror(stdout)) {
        return 0;
    }
    // The reason is known only when this flush failed; a write that failed earlier left its
    // reason long ago, and errno has been set many times since.
    const int reason = flush_failed ? errno : 0;
    if (reason != 0) {
        std::fprintf(stderr, "write error: %s\n", std::strerror(reason));
    } else {
        std::fprintf(stderr, "write error\n");
    }
    return 2;
}
