/*
 * Runs a function or a program in a forked child and gives back its output and how it ended. Both
 * entry points go through fork_and_collect, which puts the input in a file, so the parent has
 * nothing to feed while it reads. The child arranges its streams and signals in set_up_child and
 * then runs its callable, while the parent polls both pipes in collect and reaps. A failed fork or
 * pipe2 throws in the parent; failed stream set-up or exec in the child shows as status 126 or
 * 127.
 */
#include "child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {
namespace {

using steady = std::chrono::steady_clock;

// Must directly follow the failed call, since any call in between could change errno.
[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail("write");
        }
        // write may take only part: if 4 of 10 bytes go out, the next round offers the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string unique_path(const char *stem)
{
    std::string name = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail("mkstemp");
    }
    ::close(fd);
    return name;
}

// An unlinked temporary file holding bytes, positioned at its start.
int file_holding(std::string_view bytes)
{
    std::string name = (std::filesystem::temp_directory_path() / "tablescan-input-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail("mkostemp");
    }
    ::unlink(name.c_str());
    write_all(fd, bytes);
    // The child inherits the file offset, which write_all left at the end; without the rewind it
    // would read no input.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        fail("lseek");
    }
    return fd;
}

// In the child: the standard streams in place, the signal state as the options say.
void set_up_child(int in, int out, int err, const child_options &options)
{
    if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0) {
        ::_exit(126);
    }
    for (const auto &[name, value] : options.environment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    struct sigaction action {};
    action.sa_handler = options.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    // The signal mask survives both fork and exec, so signals blocked in the test process would
    // stay blocked in the child.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Collects both pipes until both end or the deadline passes, then reaps the child.
outcome collect(pid_t pid, int out, int err, const child_options &options)
{
    outcome result;
    const auto deadline = steady::now() + options.deadline;
    pollfd watched[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        // Rounded down to whole milliseconds, so with 0.9 ms remaining the count is 0 and the
        // deadline has passed.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(watched, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report only POLLHUP, so any event leads to the read, which then
            // finds the end.
            if (watched[i].fd < 0 || watched[i].revents == 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t n = ::read(watched[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(watched[i].fd);
                // poll skips negative descriptors, so the other pipe can still be watched in the
                // same array.
                watched[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd &p : watched) {
        if (p.fd >= 0) {
            ::close(p.fd);
        }
    }
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw)) {
        result.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
    }
    return result;
}

template <class Child>
outcome fork_and_collect(const child_options &options, Child child)
{
    const int in = file_holding(options.input);
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    // Output still buffered here would be copied by the fork and written a second time, into the
    // child's pipes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        set_up_child(in, out[1], err[1], options);
        // The callable must not return, or the child would go on into the parent's code below;
        // both callers finish with an exit.
        child();
    }
    ::close(in);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed by now; while one stayed open, its pipe would never
    // report an end.
    return collect(pid, out[0], err[0], options);
}

}  // namespace

std::string escaped(std::string_view bytes)
{
    std::string shown;
    for (const char c : bytes) {
        // Where char is signed, byte 0xe9 would reach the format as a negative int and print as
        // ffffffe9 instead of e9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
            // Doubled so that a backslash followed by n in the data stays distinct from an escaped
            // newline.
            shown += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            shown += code;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::ostream &operator<<(std::ostream &stream, const outcome &o)
{
    stream << "{out \"" << escaped(o.out) << "\", err \"" << escaped(o.err) << "\", ";
    if (o.signal != 0) {
        stream << "signal " << o.signal;
    } else {
        stream << "status " << o.status;
    }
    return stream << (o.timed_out ? ", timed out}" : "}");
}

outcome run_in_child(const std::function<void()> &body, const child_options &options)
{
    return fork_and_collect(options, [&] {
        // The fork copies stdin's state, so an end of file already met by the test would otherwise
        // stop body from reading its new input.
        std::clearerr(stdin);
        body();
        std::exit(0);
    });
}

outcome run_program(const std::string &program, const child_options &options)
{
    return fork_and_collect(options, [&] {
        char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    });
}

std::string drain(int fd)
{
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            // An error other than EINTR also ends the loop, and the bytes read so far are
            // returned.
            return bytes;
        }
    }
}

temporary_file::temporary_file(std::string_view bytes) : path_(unique_path("tablescan-file"))
{
    // No O_CREAT is needed, as unique_path has already created the file and so reserved its name.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        fail("open");
    }
    write_all(fd, bytes);
    ::close(fd);
}

temporary_file::~temporary_file()
{
    ::unlink(path_.c_str());
}

}  // namespace harness
