#include "tablescan/finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

extern "C" void yy_prepare_output(void)
{
    if (isatty(fileno(stdout)) != 0) {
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
    const bool flush_failed = std::fflush(stdout) != 0;
    if (!flush_failed && !std::ferror(stdout)) {
        return 0;
    }
    // When the flush had nothing left to write, errno still holds the reason of the write that
    // failed earlier (the runtime's reads leave it alone); without one the line names none.
    const int reason = errno;
    if (reason != 0) {
        std::fprintf(stderr, "write error: %s\n", std::strerror(reason));
    } else {
        std::fprintf(stderr, "write error\n");
    }
    return 2;
}
