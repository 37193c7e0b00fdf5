/*
 * Forks, runs body in the child with its standard streams on temporary files, and gathers those
 * files and the wait status into an outcome. With files instead of pipes, the parent can wait
 * first and read afterwards without a large output blocking the child.
 */
#include "child_process.hpp"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace embedding {

namespace {

// Takes over file and closes it; the rewind is needed because the child's writes moved the shared
// offset.
std::string contents(std::FILE *file)
{
    std::string bytes;
    std::rewind(file);
    char chunk[4096];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    std::fclose(file);
    return bytes;
}

std::string escaped(const std::string &bytes)
{
    std::string shown;
    for (const char c : bytes) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

std::ostream &operator<<(std::ostream &stream, const outcome &o)
{
    return stream << "{out \"" << escaped(o.out) << "\", err \"" << escaped(o.err) << "\", status "
                  << o.status << "}";
}

outcome run_in_child(const std::function<void()> &body, std::string_view input)
{
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    if (in == nullptr || out == nullptr || err == nullptr ||
        (!input.empty() && std::fwrite(input.data(), 1, input.size(), in) != input.size()) ||
        std::fflush(in) != 0) {
        std::abort();
    }
    // Output still buffered here would be copied by fork and written a second time when the child
    // exits.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::abort();
    }
    if (child == 0) {
        // The parent's write left the offset, which the child shares, at the end of the input.
        if (lseek(fileno(in), 0, SEEK_SET) != 0 || dup2(fileno(in), 0) < 0 ||
            dup2(fileno(out), 1) < 0 || dup2(fileno(err), 2) < 0) {
            _exit(126);
        }
        std::clearerr(stdin);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
        body();
        std::exit(0);
    }
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
    }
    std::fclose(in);
    outcome result{contents(out), contents(err), 0};
    // A child killed by SIGABRT (6) gives 134, as in a shell.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}

}  // namespace embedding
