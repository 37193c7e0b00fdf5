// Linked into copies of the filters in place of the runtime's allocation hooks: the filters then
// run exactly as built, except that an allocation or a read can be made to fail on request.
//
//   TABLESCAN_FAIL_ALLOCATION=k   the k-th call of yyalloc or yyrealloc returns null (from 1)
//   TABLESCAN_ALLOCATION_LOG=path at exit, the number of yyalloc and yyrealloc calls goes there
//   TABLESCAN_FAILING_READ=how:n  standard input is read through a stream that passes on the real
//                                 one and, once n bytes have passed, fails one read (how is
//                                 "eintr") or every read from then on (how is "eio")
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "tablescan/buffer.h"

namespace {

long calls = 0;
long fail_at = 0;

void write_log()
{
    if (const char *path = std::getenv("TABLESCAN_ALLOCATION_LOG")) {
        if (std::FILE *log = std::fopen(path, "w")) {
            std::fprintf(log, "%ld\n", calls);
            std::fclose(log);
        }
    }
}

bool fails_now()
{
    ++calls;
    return calls == fail_at;
}

struct failing_read {
    bool every_read_after = false;  // eio: the stream stays broken
    int error = 0;
    size_t left = 0;  // bytes to pass on before the failure
    bool failed = false;
};

failing_read plan;

ssize_t read_stdin(void *, char *destination, size_t size)
{
    if (plan.left == 0 && (!plan.failed || plan.every_read_after)) {
        plan.failed = true;
        errno = plan.error;
        return -1;
    }
    if (plan.failed) {
        return read(STDIN_FILENO, destination, size);
    }
    const ssize_t got = read(STDIN_FILENO, destination, size < plan.left ? size : plan.left);
    if (got > 0) {
        plan.left -= static_cast<size_t>(got);
    }
    return got;
}

__attribute__((constructor)) void set_up()
{
    if (const char *k = std::getenv("TABLESCAN_FAIL_ALLOCATION")) {
        fail_at = std::strtol(k, nullptr, 10);
    }
    std::atexit(write_log);
    const char *how = std::getenv("TABLESCAN_FAILING_READ");
    if (how == nullptr) {
        return;
    }
    const char *colon = std::strchr(how, ':');
    plan.left = colon != nullptr ? std::strtoul(colon + 1, nullptr, 10) : 0;
    plan.every_read_after = std::strncmp(how, "eio", 3) == 0;
    plan.error = plan.every_read_after ? EIO : EINTR;
    cookie_io_functions_t functions{};
    functions.read = read_stdin;
    stdin = fopencookie(nullptr, "r", functions);
}

}  // namespace

extern "C" {

void *yyalloc(size_t size)
{
    return fails_now() ? nullptr : std::malloc(size);
}

void *yyrealloc(void *ptr, size_t size)
{
    return fails_now() ? nullptr : std::realloc(ptr, size);
}

void yyfree(void *ptr)
{
    std::free(ptr);
}
}
