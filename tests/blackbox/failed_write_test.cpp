// A failed write to standard output stops a filter while its input goes on: fed from a pipe
// that never ends, with standard output on /dev/full or on a closed descriptor, each filter must
// end with the write's reason and status 2 having taken only a little of the input. The feed is
// bounded by a count of bytes, far above what a prompt stop takes, so that a filter that reads
// on to the end fails the test instead of running for ever.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filters.hpp"

namespace blackbox {
namespace {

// Where the filter's standard output goes.
enum class sink { dev_full, closed };

struct endless_run {
    std::size_t fed = 0;  // bytes the pipe took before the filter went away or the feed stopped
    std::string err;
    int status = -1;  // exit status, or -1 after a signal
    int signal = 0;
};

constexpr std::size_t feed_limit = std::size_t{64} << 20;
// A prompt stop: one output buffer of 32 KiB, the input read ahead of it and the pipe's own
// 64 KiB, well below this.
constexpr std::size_t prompt_stop = std::size_t{1} << 20;

// Feeds the program "y\n" lines, as yes(1) does, until it stops reading or the limit is fed.
endless_run feed_endlessly(const std::string &program, sink out)
{
    std::signal(SIGPIPE, SIG_IGN);  // a feed into a pipe the filter closed is EPIPE here
    int in[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << errno;
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (out == sink::dev_full) {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
        } else {
            ::close(STDOUT_FILENO);
        }
        std::signal(SIGPIPE, SIG_DFL);
        char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(err[1]);

    endless_run result;
    std::string lines;
    for (int i = 0; i < 32768; ++i) {
        lines += "y\n";
    }
    while (result.fed < feed_limit) {
        const ssize_t n = ::write(in[1], lines.data(), lines.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;  // EPIPE: the filter has gone
        }
        result.fed += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    char chunk[4096];
    for (ssize_t n; (n = ::read(err[0], chunk, sizeof chunk)) != 0;) {
        if (n > 0) {
            result.err.append(chunk, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(err[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    if (WIFEXITED(raw)) {
        result.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
    }
    return result;
}

TEST(endless_input, failed_write_stops_each_filter)
{
    struct sink_case {
        sink out;
        const char *name;
        std::string message;
    };
    const sink_case sinks[] = {
        {sink::dev_full, "onto /dev/full", std::string(disk_full)},
        {sink::closed, "onto a closed descriptor", "write error: Bad file descriptor\n"},
    };
    for (const std::string *program : {&wordtally, &moreecho, &tokentag}) {
        for (const sink_case &c : sinks) {
            SCOPED_TRACE(*program + " " + c.name);
            const endless_run r = feed_endlessly(*program, c.out);
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.message);
            EXPECT_LT(r.fed, prompt_stop) << "read on after its output failed";
        }
    }
}

}  // namespace
}  // namespace blackbox
