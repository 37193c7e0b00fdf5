// Standard output that ends the process at its first failed write, as the filters want it.
//
// The check sits where the stream hands its buffer to the system: the stream is a custom one
// whose write function writes to descriptor 1 and, when that fails, reports the reason it got
// from that very write and ends the process. Nothing on the per-byte path changes.
#include "tablescan/finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#if defined(__GLIBC__)

namespace {

struct output_cookie {
    bool exiting;       // exit has begun: a failure can no longer end the process through exit
    bool ending_badly;  // exit was called with a status other than 0
    bool failed;        // a write failed: the bytes still to come are dropped
};

// Writes all of the bytes to standard output's descriptor, or ends the process.
ssize_t write_or_stop(void *cookie, const char *bytes, std::size_t size)
{
    auto *const output = static_cast<output_cookie *>(cookie);
    if (output->failed) {
        // The flush of the streams as the process ends comes back here with the bytes that
        // could not be written; dropping them keeps that flush from reporting them again.
        return 0;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        const int reason = n < 0 ? errno : EIO;
        output->failed = true;
        if (output->ending_badly) {
            return 0;  // the process ends with a failure already, reported by whoever called exit
        }
        std::fprintf(stderr, "write error: %s\n", std::strerror(reason));
        if (!output->exiting) {
            std::exit(2);
        }
        // Inside exit, which must not be called again: what the other streams hold is written,
        // and the process ends without the rest of exit's work.
        (void)std::fflush(nullptr);
        ::_exit(2);
    }
    return static_cast<ssize_t>(size);
}

// Run by exit before the streams are flushed. After a normal run the bytes still held are
// written now, so that a failure among them is reported and ends the process with status 2.
void finish_at_exit(int status, void *cookie)
{
    auto *const output = static_cast<output_cookie *>(cookie);
    output->exiting = true;
    output->ending_badly = status != 0;
    if (status == 0) {
        (void)std::fflush(stdout);
    }
}

}  // namespace

extern "C" void yy_stop_on_write_error(void)
{
    auto *const output = static_cast<output_cookie *>(std::malloc(sizeof(output_cookie)));
    if (output == nullptr) {
        return;  // without memory standard output stays as it was
    }
    *output = {false, false, false};
    const cookie_io_functions_t functions{nullptr, write_or_stop, nullptr, nullptr};
    FILE *const stream = fopencookie(output, "w", functions);
    if (stream == nullptr || on_exit(finish_at_exit, output) != 0) {
        if (stream != nullptr) {
            (void)std::fclose(stream);
        }
        std::free(output);
        return;
    }
    // The buffering standard output has by default: by lines on a terminal, else in blocks.
    if (isatty(STDOUT_FILENO) != 0) {
        (void)std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
    } else {
        (void)std::setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
    }
    (void)std::fflush(stdout);
    stdout = stream;  // the GNU C library lets a program replace its standard streams
}

#else

// Elsewhere standard output stays the library's, and a failed write shows at the end of the run.
extern "C" void yy_stop_on_write_error(void) {}

#endif
