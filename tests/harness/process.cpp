#include "process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace harness {
namespace {

using steady = std::chrono::steady_clock;

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A file descriptor owned by the harness; closed when it goes out of scope.
class unique_fd {
  public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(unique_fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    unique_fd &operator=(unique_fd &&other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~unique_fd() { reset(); }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// The ends of a new pipe, both closed on exec: {read end, write end}.
std::pair<unique_fd, unique_fd> make_pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return {unique_fd(ends[0]), unique_fd(ends[1])};
}

void set_nonblocking(int fd)
{
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        fail("fcntl");
    }
}

void set_cloexec(int fd)
{
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        fail("fcntl");
    }
}

unique_fd open_or_fail(const char *path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        fail(path);
    }
    return unique_fd(fd);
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
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// An unlinked temporary file that holds bytes, positioned at its start.
unique_fd file_holding(std::string_view bytes)
{
    std::string name = (std::filesystem::temp_directory_path() / "tablescan-input-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail("mkostemp");
    }
    unique_fd file(fd);
    ::unlink(name.c_str());
    write_all(fd, bytes);
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        fail("lseek");
    }
    return file;
}

// A new pseudo-terminal, both ends closed on exec, its mode set by set_mode: {master, slave}.
// Once every descriptor of the slave is closed, reading the master fails with EIO after the
// last byte.
template <class SetMode>
std::pair<unique_fd, unique_fd> make_terminal(SetMode set_mode)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        fail("openpty");
    }
    unique_fd master_fd(master);
    unique_fd slave_fd(slave);
    set_cloexec(master);
    set_cloexec(slave);
    termios mode{};
    if (::tcgetattr(slave, &mode) != 0) {
        fail("tcgetattr");
    }
    set_mode(mode);
    if (::tcsetattr(slave, TCSANOW, &mode) != 0) {
        fail("tcsetattr");
    }
    return {std::move(master_fd), std::move(slave_fd)};
}

// A pseudo-terminal in raw mode: bytes pass both ways as written.
std::pair<unique_fd, unique_fd> make_raw_terminal()
{
    return make_terminal([](termios &mode) { ::cfmakeraw(&mode); });
}

// The harness writes into pipes whose reader may be gone; that must be EPIPE, not a signal.
void ignore_sigpipe()
{
    static const bool ignored = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// Puts fd on target for the exec; dup2 onto itself would keep the close-on-exec flag.
void place(int fd, int target)
{
    if (fd == target) {
        ::fcntl(fd, F_SETFD, 0);
    } else {
        ::dup2(fd, target);
    }
}

// The argument vector of a program: its path, then the arguments. It points into the strings.
std::vector<char *> argument_vector(const std::string &program,
                                    const std::vector<std::string> &arguments)
{
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// In the child after fork: the standard streams in place, the environment and the signal state
// as the options say. The child gets the default action for every signal it is not told to
// ignore and an empty signal mask, whatever the test process set.
void set_up_child(int in, int out, int err, const run_options &options)
{
    place(in, STDIN_FILENO);
    place(out, STDOUT_FILENO);
    place(err, STDERR_FILENO);
    for (const auto &[name, value] : options.environment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    struct sigaction action {};
    action.sa_handler = options.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void exec_program(char *const argv[])
{
    ::execv(argv[0], argv);
    ::_exit(127);
}

void record_wait_status(int raw, outcome &result)
{
    if (WIFEXITED(raw)) {
        result.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
    }
}

// Waits for the child until the deadline, then kills it.
void reap(pid_t pid, steady::time_point deadline, outcome &result)
{
    int raw = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            fail("waitpid");
        }
        if (steady::now() >= deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            break;
        }
        ::usleep(1000);
    }
    record_wait_status(raw, result);
}

// poll until when at the latest. Returns the number of ready descriptors, 0 at the time.
int poll_until(std::vector<pollfd> &watched, steady::time_point when)
{
    const auto left = std::max(when - steady::now(), steady::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((left - seconds) / std::chrono::nanoseconds(1))};
    const int ready = ::ppoll(watched.data(), watched.size(), &timeout, nullptr);
    if (ready < 0 && errno != EINTR) {
        fail("ppoll");
    }
    return std::max(ready, 0);
}

// Reads what is there on fd, at most limit bytes, into text. Returns false at its end.
bool read_some(int fd, std::string &text, std::size_t limit = 65536)
{
    char chunk[65536];
    const ssize_t n = ::read(fd, chunk, std::min(limit, sizeof chunk));
    if (n > 0) {
        text.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// Starts the child, which calls start_child after its streams are in place, feeds it input
// and collects what it writes until it ends or the deadline passes.
outcome run_child(const std::function<void()> &start_child, std::string_view input,
                  const run_options &options)
{
    ignore_sigpipe();
    unique_fd child_in, feed, unread;
    switch (options.in) {
    case stdin_kind::pipe:
        std::tie(child_in, feed) = make_pipe();
        set_nonblocking(feed.get());
        if (options.collect_unread_input) {
            unread.reset(::fcntl(child_in.get(), F_DUPFD_CLOEXEC, 0));
            if (!unread) {
                fail("fcntl");
            }
            set_nonblocking(unread.get());
        }
        break;
    case stdin_kind::regular_file:
        child_in = file_holding(input);
        break;
    case stdin_kind::directory:
        child_in = open_or_fail("/", O_RDONLY | O_DIRECTORY);
        break;
    case stdin_kind::path:
        child_in = open_or_fail(options.input_path.c_str(), O_RDONLY);
        break;
    }
    unique_fd child_out, out_reader;
    if (options.out == stdout_kind::dev_full) {
        child_out = open_or_fail("/dev/full", O_WRONLY);
    } else if (options.out == stdout_kind::terminal) {
        std::tie(out_reader, child_out) = make_raw_terminal();
        set_nonblocking(out_reader.get());
    } else {
        std::tie(out_reader, child_out) = make_pipe();
        set_nonblocking(out_reader.get());
    }
    unique_fd err_reader, child_err;
    if (options.out == stdout_kind::terminal && options.stderr_on_terminal) {
        child_err = unique_fd(::fcntl(child_out.get(), F_DUPFD_CLOEXEC, 0));
    } else {
        std::tie(err_reader, child_err) = make_pipe();
        set_nonblocking(err_reader.get());
    }

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        set_up_child(child_in.get(), child_out.get(), child_err.get(), options);
        start_child();
        ::_exit(127);
    }
    child_in.reset();
    child_out.reset();
    child_err.reset();

    outcome result;
    const auto deadline = steady::now() + options.deadline;
    const bool closes_early = options.out == stdout_kind::closed_early;
    if (closes_early && options.read_before_close == 0) {
        out_reader.reset();
    }
    std::size_t fed = 0;
    if (input.empty()) {
        feed.reset();
    }
    auto next_piece = steady::now();

    while (feed || out_reader || err_reader) {
        const auto now = steady::now();
        if (now >= deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
        std::vector<pollfd> watched;
        const bool piece_due = feed && now >= next_piece;
        if (piece_due) {
            watched.push_back({feed.get(), POLLOUT, 0});
        }
        for (const unique_fd *fd : {&out_reader, &err_reader}) {
            if (*fd) {
                watched.push_back({fd->get(), POLLIN, 0});
            }
        }
        const auto wake = feed && !piece_due ? std::min(next_piece, deadline) : deadline;
        if (poll_until(watched, wake) == 0) {
            continue;
        }
        for (const pollfd &p : watched) {
            if (p.revents == 0) {
                continue;
            }
            if (p.fd == feed.get()) {
                const std::size_t left = input.size() - fed;
                const std::size_t amount =
                    options.piece == 0 ? left : std::min(options.piece, left);
                const ssize_t n = ::write(p.fd, input.data() + fed, amount);
                if (n > 0) {
                    fed += static_cast<std::size_t>(n);
                    next_piece = steady::now() + options.pause;
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    feed.reset();  // the program no longer reads: EPIPE
                }
                if (fed == input.size()) {
                    feed.reset();
                }
            } else if (p.fd == out_reader.get()) {
                const std::size_t limit =
                    closes_early ? options.read_before_close - result.out.size() : 65536;
                if (!read_some(p.fd, result.out, limit) ||
                    (closes_early && result.out.size() >= options.read_before_close)) {
                    out_reader.reset();
                }
            } else if (p.fd == err_reader.get()) {
                if (!read_some(p.fd, result.err)) {
                    err_reader.reset();
                }
            }
        }
    }
    reap(pid, deadline, result);
    if (steady::now() >= deadline) {
        result.timed_out = true;
    }
    // Everything fed is in the pipe by now, so a read that finds nothing is at its end.
    if (unread) {
        feed.reset();
        char chunk[4096];
        for (ssize_t n; (n = ::read(unread.get(), chunk, sizeof chunk)) > 0;) {
            result.unread_input.append(chunk, static_cast<std::size_t>(n));
        }
    }
    return result;
}

}  // namespace

outcome run(const std::string &program, std::string_view input, const run_options &options)
{
    // Built before the fork: the child makes no allocation before the exec.
    const std::vector<char *> argv = argument_vector(program, options.arguments);
    return run_child([&] { exec_program(argv.data()); }, input, options);
}

outcome run(const std::function<void()> &body, std::string_view input, const run_options &options)
{
    return run_child(
        [&] {
            // What an exec would close: the harness's own descriptors, such as the write end
            // of the child's input pipe, which would keep that input from ever ending.
            for (int fd = 3; fd < 1024; ++fd) {
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags >= 0 && (flags & FD_CLOEXEC) != 0) {
                    ::close(fd);
                }
            }
            std::clearerr(stdin);
            body();
            std::exit(0);
        },
        input, options);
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
            return bytes;
        }
    }
}

std::string escaped(std::string_view bytes)
{
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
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

temporary_file::temporary_file(std::string_view bytes)
{
    std::string name = (std::filesystem::temp_directory_path() / "tablescan-file-XXXXXX").string();
    unique_fd file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file) {
        fail("mkostemp");
    }
    path_ = name;
    write_all(file.get(), bytes);
}

temporary_file::~temporary_file()
{
    ::unlink(path_.c_str());
}

terminal_session::terminal_session(const std::string &program,
                                   const std::vector<std::string> &arguments)
{
    ignore_sigpipe();
    // Canonical input, so that the end-of-file character ends the input, but no echo, no
    // signals and no translation of bytes in either direction.
    auto [master_fd, slave_fd] = make_terminal([](termios &mode) {
        mode.c_iflag &=
            ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | IMAXBEL);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
        mode.c_lflag |= ICANON;
    });
    const int master = master_fd.get();
    const int slave = slave_fd.get();
    auto [err_reader, child_err] = make_pipe();
    const std::vector<char *> argv = argument_vector(program, arguments);
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        set_up_child(slave, slave, child_err.get(), run_options{});
        exec_program(argv.data());
    }
    pid_ = pid;
    set_nonblocking(master);
    set_nonblocking(err_reader.get());
    master_ = master_fd.release();
    err_ = err_reader.release();
}

terminal_session::~terminal_session()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, err_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void terminal_session::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            fail("write to terminal");
        }
        std::vector<pollfd> watched{{master_, POLLOUT, 0}};
        poll_until(watched, steady::now() + std::chrono::milliseconds(100));
    }
}

void terminal_session::drain_stderr()
{
    if (err_ >= 0 && !read_some(err_, err_text_)) {
        ::close(err_);
        err_ = -1;
    }
}

std::string terminal_session::receive(std::size_t count, std::chrono::milliseconds wait)
{
    std::string text;
    const auto deadline = steady::now() + wait;
    while (text.size() < count && steady::now() < deadline) {
        std::vector<pollfd> watched{{master_, POLLIN, 0}};
        if (poll_until(watched, deadline) == 0) {
            continue;
        }
        // EIO: the program has closed the terminal.
        if (!read_some(master_, text, count - text.size())) {
            break;
        }
    }
    drain_stderr();
    return text;
}

outcome terminal_session::finish(std::chrono::milliseconds wait)
{
    constexpr char end_of_file = '\x04';
    send(std::string_view(&end_of_file, 1));
    outcome result;
    const auto deadline = steady::now() + wait;
    bool open = true;
    while ((open || err_ >= 0) && steady::now() < deadline) {
        std::vector<pollfd> watched;
        if (open) {
            watched.push_back({master_, POLLIN, 0});
        }
        if (err_ >= 0) {
            watched.push_back({err_, POLLIN, 0});
        }
        if (poll_until(watched, deadline) == 0) {
            continue;
        }
        for (const pollfd &p : watched) {
            if (p.revents == 0) {
                continue;
            }
            if (p.fd == master_) {
                open = read_some(master_, result.out);
            } else {
                drain_stderr();
            }
        }
    }
    reap(pid_, deadline, result);
    pid_ = -1;
    result.err = std::move(err_text_);
    return result;
}

}  // namespace harness
