// Running a filter as a child process: its input from a file, its output and errors collected,
// with a deadline so that a hang fails the test instead of stalling the suite.
#ifndef TABLESCAN_RELIABILITY_PROCESS_HPP
#define TABLESCAN_RELIABILITY_PROCESS_HPP

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

struct outcome {
    std::string out;
    std::string err;
    int status = 0;  // as waitpid gives it
    bool timed_out = false;
};

struct launch {
    std::string program;
    std::string input_path = "/dev/null";
    std::vector<std::pair<std::string, std::string>> environment;
    bool ignore_sigpipe = false;
    // When not negative, the output pipe is closed after this many bytes have been read from it.
    long close_output_after = -1;
    std::chrono::seconds deadline{60};
};

inline launch of(std::string program, std::string input_path)
{
    launch how;
    how.program = std::move(program);
    how.input_path = std::move(input_path);
    return how;
}

inline outcome run(const launch &how)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        std::abort();
    }
    const pid_t child = fork();
    if (child == 0) {
        const int input = open(how.input_path.c_str(), O_RDONLY);
        if (input < 0) {
            _exit(127);
        }
        dup2(input, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(input);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        for (const auto &[name, value] : how.environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::signal(SIGPIPE, how.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        execl(how.program.c_str(), how.program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    outcome result;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open_fds = 2;
    const auto end = std::chrono::steady_clock::now() + how.deadline;
    while (open_fds > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            }
            const bool enough = i == 0 && how.close_output_after >= 0 &&
                                static_cast<long>(result.out.size()) >= how.close_output_after;
            if (got <= 0 || enough) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (const pollfd &fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    waitpid(child, &result.status, 0);
    return result;
}

}  // namespace reliability

#endif
