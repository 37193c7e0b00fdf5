// The two runtime variants when a signal interrupts a block read before any byte has arrived:
// tokentag's runtime reads again, wordtally's and moreecho's end with "input in scanner failed".
//
// Each scanner runs as a child on pipes, started here rather than by the shared harness, whose
// children get their input at once: here the input is held back until the child has been seen
// blocked in its read of standard input and its alarm has gone off after that: the read can only
// end by a signal or by input, so the alarm then interrupted it. An alarm that comes before the
// child reaches its read proves nothing, and the run is repeated with a later alarm.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "process.hpp"

namespace {

using harness::outcome;

constexpr int alarm_notice_fd = 3;
constexpr int give_up_ms = 10000;

// True when pid is blocked in a read of its standard input.
bool reading_stdin(pid_t pid)
{
    std::ifstream calls("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string first_argument;
    return calls >> number >> first_argument && number == SYS_read && first_argument == "0x0";
}

bool readable(int fd, int timeout_ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

// Runs program with an alarm after alarm_ms (0: none) and feeds it input once the alarm has
// interrupted its first read. Nothing when the alarm came before that read had begun.
std::optional<outcome> run(const char *program, int alarm_ms, std::string_view input)
{
    int in[2], out[2], err[2], notice[2];
    for (int *p : {in, out, err, notice}) {
        if (pipe2(p, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return std::nullopt;
        }
    }
    const std::string delay = std::to_string(alarm_ms);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        dup2(notice[1], alarm_notice_fd);
        execl(program, program, delay.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::signal(SIGPIPE, SIG_IGN);  // a child that has failed no longer reads its input
    for (int fd : {in[0], out[1], err[1], notice[1]}) {
        close(fd);
    }

    bool interrupted_read = alarm_ms == 0;
    for (int waited = 0; !interrupted_read && waited < give_up_ms; ++waited) {
        const bool blocked = reading_stdin(pid);  // first: the alarm must come after this
        if (readable(notice[0], 0)) {
            break;
        }
        if (blocked) {
            interrupted_read = readable(notice[0], give_up_ms);
            break;
        }
        usleep(1000);
    }
    close(notice[0]);
    if (!interrupted_read) {
        kill(pid, SIGKILL);
    } else {
        // The child may have ended already; its input is then refused, which is no concern here.
        [[maybe_unused]] const ssize_t written = write(in[1], input.data(), input.size());
    }
    close(in[1]);

    outcome result{};
    // One after the other: what the child writes fits in a pipe, so it never blocks on one.
    result.out = harness::drain(out[0]);
    result.err = harness::drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else {
        result.signal = WTERMSIG(status);
    }
    if (!interrupted_read) {
        return std::nullopt;
    }
    return result;
}

// Runs program with alarms ever later until one is seen to interrupt its read.
outcome run_interrupted(const char *program, std::string_view input)
{
    for (int alarm_ms : {100, 400, 1600}) {
        if (std::optional<outcome> result = run(program, alarm_ms, input)) {
            return *result;
        }
    }
    ADD_FAILURE() << program << ": no alarm came while the read was blocked";
    return {};
}

struct variant_case {
    const char *name;
    const char *program;
    bool interrupt;
    const char *out;
    const char *err;
    int status;
};

void PrintTo(const variant_case &c, std::ostream *os)
{
    *os << c.name;
}

constexpr std::string_view input = "ab1 42\n";

const variant_case cases[] = {
    {"retried", RETRYING_SCANNER, true, "W(ab1) N(42)\n", "", 0},
    {"fatal", FATAL_SCANNER, true, "", "input in scanner failed\n", 2},
    // Without an alarm both scan the same bytes alike: the failure above is the interruption's.
    {"retried_without_alarm", RETRYING_SCANNER, false, "W(ab1) N(42)\n", "", 0},
    {"fatal_without_alarm", FATAL_SCANNER, false, "W(ab1) N(42)\n", "", 0},
};

class InterruptedRead : public testing::TestWithParam<variant_case> {
  protected:
    static void SetUpTestSuite()
    {
        if (!std::ifstream("/proc/self/syscall")) {
            GTEST_SKIP() << "/proc/<pid>/syscall is needed to see a child blocked in its read";
        }
    }
};

TEST_P(InterruptedRead, EndsAsItsVariantSays)
{
    const variant_case &c = GetParam();
    const outcome result = c.interrupt ? run_interrupted(c.program, input)
                                       : run(c.program, 0, input).value_or(outcome{});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Variants, InterruptedRead, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<variant_case> &info) {
                             return std::string(info.param.name);
                         });

// The same interruptions on a terminal, where a refill reads one line with getc: the signal is
// sent while the child is seen blocked in its read, before any byte of the line or after the
// first bytes of it (the end-of-file character in the middle of a line hands them over without
// a newline). An interruption before any byte ends as for a block read; bytes already read are
// kept either way, and the line goes on as one token where it was cut.
struct terminal_case {
    const char *name;
    const char *program;
    const char *before;  // typed before the signal ("" or part of a line)
    const char *after;   // typed after it
    const char *out;
    const char *err;
    int status;
};

void PrintTo(const terminal_case &c, std::ostream *os)
{
    *os << c.name;
}

const terminal_case terminal_cases[] = {
    {"retried_before_any_byte", RETRYING_SCANNER, "", "ab1 42\n", "W(ab1) N(42)\n", "", 0},
    {"fatal_before_any_byte", FATAL_SCANNER, "", "ab1 42\n", "", "input in scanner failed\n", 2},
    {"retried_within_a_line", RETRYING_SCANNER, "ab\x04", "c 42\n", "W(abc) N(42)\n", "", 0},
    {"fatal_within_a_line", FATAL_SCANNER, "ab\x04", "c 42\n", "W(abc) N(42)\n", "", 0},
};

// A line of /proc/<pid>/<file> that starts with key, without the key.
std::string proc_field(pid_t pid, const char *file, const std::string &key)
{
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

long bytes_read(pid_t pid)
{
    return std::strtol(proc_field(pid, "io", "rchar: ").c_str(), nullptr, 10);
}

// No signal waits to be handled: one sent has interrupted the read it came in.
bool no_signal_pending(pid_t pid)
{
    const auto none = [&](const char *key) {
        return proc_field(pid, "status", key).find_first_not_of("0\t ") == std::string::npos;
    };
    return none("SigPnd:") && none("ShdPnd:");
}

// Blocked in a read of standard input, with no signal waiting to be handled.
bool waiting_for_input(pid_t pid)
{
    return reading_stdin(pid) && no_signal_pending(pid);
}

// Waits until the child waits for input and has read at least least bytes.
bool wait_for_read(pid_t pid, long least)
{
    for (int waited = 0; waited < give_up_ms; ++waited) {
        if (bytes_read(pid) >= least && waiting_for_input(pid)) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

class InterruptedTerminalRead : public testing::TestWithParam<terminal_case> {
  protected:
    static void SetUpTestSuite()
    {
        if (!std::ifstream("/proc/self/syscall") || bytes_read(getpid()) == 0) {
            GTEST_SKIP()
                << "/proc/<pid>/syscall and io are needed to see a child blocked in its read";
        }
    }
};

TEST_P(InterruptedTerminalRead, KeepsTheBytesReadAndEndsAsItsVariantSays)
{
    const terminal_case &c = GetParam();
    harness::terminal_session session(c.program, {"signal"});
    const pid_t pid = session.pid();
    ASSERT_TRUE(wait_for_read(pid, 0));
    const long before = bytes_read(pid);
    session.send(c.before);
    const long typed = static_cast<long>(std::string_view(c.before).find('\x04'));
    ASSERT_TRUE(wait_for_read(pid, before + (typed > 0 ? typed : 0)));
    kill(pid, SIGALRM);
    // Input typed before the signal is handled would be read first.
    for (int waited = 0; waited < give_up_ms && !no_signal_pending(pid); ++waited) {
        usleep(1000);
    }
    if (c.status == 0) {
        ASSERT_TRUE(wait_for_read(pid, 0)) << "no read after the signal";
        session.send(c.after);
    }
    const outcome result = session.finish();
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Variants, InterruptedTerminalRead, testing::ValuesIn(terminal_cases),
                         [](const testing::TestParamInfo<terminal_case> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
