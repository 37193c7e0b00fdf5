// The suites' one way of running something in a child process: a built program, or a function
// of the test itself, so that the scanner's process-wide state and a fatal exit stay in the
// child. Its standard streams go to pipes, a regular file, a path such as /dev/full or a
// pseudo-terminal, and what it wrote and how it ended are collected.
//
// Every wait is bounded by a deadline, so that a child that hangs fails its test instead of
// stopping the suite; a child still running at the deadline is killed.
#ifndef TABLESCAN_TESTS_HARNESS_PROCESS_HPP
#define TABLESCAN_TESTS_HARNESS_PROCESS_HPP

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace harness {

// Where the child's standard input comes from.
enum class stdin_kind {
    pipe,          // a pipe fed by the harness, in pieces if run_options::piece says so
    regular_file,  // an unlinked temporary file holding the input
    directory,     // a directory: every read fails
    path,          // the file at run_options::input_path, such as /dev/zero
};

// Where the child's standard output goes.
enum class stdout_kind {
    captured,      // a pipe read to its end
    dev_full,      // /dev/full: every write fails with ENOSPC
    closed_early,  // a pipe whose reader closes it after run_options::read_before_close bytes
    terminal,      // the slave side of a pseudo-terminal in raw mode: bytes arrive as written
};

struct run_options {
    std::vector<std::string> arguments;  // after the program's name, which is its path
    stdin_kind in = stdin_kind::pipe;
    std::string input_path;              // stdin_kind::path
    std::size_t piece = 0;               // bytes per write into the pipe; 0: as many as it takes
    std::chrono::microseconds pause{0};  // wait between two pieces
    stdout_kind out = stdout_kind::captured;
    std::size_t read_before_close = 0;  // stdout_kind::closed_early: output read before closing
    bool stderr_on_terminal = false;    // stdout_kind::terminal: standard error on it too, so that
                                        // outcome::out shows how the two interleave
    std::chrono::milliseconds deadline{60000};
    // stdin_kind::pipe: the harness keeps the pipe's read end too, and takes what the program
    // left unread once it has ended. The input must then fit in the pipe (64 KiB).
    bool collect_unread_input = false;
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    bool ignore_sigpipe = false;  // the child ignores SIGPIPE; otherwise it has the default
};

inline run_options from_regular_file()
{
    run_options options;
    options.in = stdin_kind::regular_file;
    return options;
}

// How a child ended and what it wrote.
struct outcome {
    std::string out;             // standard output, when captured (or read before the close)
    std::string err;             // standard error
    int status = -1;             // exit status, or -1 if the child did not exit
    int signal = 0;              // the signal that ended the child, or 0
    bool timed_out = false;      // the deadline passed and the child was killed
    std::string unread_input{};  // run_options::collect_unread_input: the input left in the pipe

    bool operator==(const outcome &) const = default;
};

std::ostream &operator<<(std::ostream &stream, const outcome &o);

// Bytes as a test message shows them: newlines, NULs and other control bytes escaped.
std::string escaped(std::string_view bytes);

// Runs program with the arguments of options on input and waits for it to end.
outcome run(const std::string &program, std::string_view input, const run_options &options = {});

// Forks and runs body in the child, which then ends through exit(0), so that output still
// buffered is written and the leak check of a sanitizer build runs on what body left behind.
// Its input comes from a regular file unless the options say otherwise.
outcome run(const std::function<void()> &body, std::string_view input = {},
            const run_options &options = from_regular_file());

// Reads fd to its end.
std::string drain(int fd);

// A new regular file of a unique name in the temporary directory, holding bytes; removed when
// the object goes.
class temporary_file {
  public:
    explicit temporary_file(std::string_view bytes = {});
    ~temporary_file();
    temporary_file(const temporary_file &) = delete;
    temporary_file &operator=(const temporary_file &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// A child whose standard input and output are the slave side of a pseudo-terminal in canonical
// mode without echo and without output processing, so that the bytes read back are exactly the
// bytes the program wrote. Its standard error is a pipe.
class terminal_session {
  public:
    explicit terminal_session(const std::string &program,
                              const std::vector<std::string> &arguments = {});
    ~terminal_session();
    terminal_session(const terminal_session &) = delete;
    terminal_session &operator=(const terminal_session &) = delete;

    // Types bytes on the terminal.
    void send(std::string_view bytes);

    // What the program writes on the terminal, up to count bytes; less if wait passes first.
    std::string receive(std::size_t count, std::chrono::milliseconds wait);

    // Types the end-of-file character, then collects the rest of the output until the program
    // has ended.
    outcome finish(std::chrono::milliseconds wait = std::chrono::milliseconds{60000});

    // The program's process, for a test that signals it.
    pid_t pid() const { return pid_; }

  private:
    void drain_stderr();

    pid_t pid_ = -1;
    int master_ = -1;
    int err_ = -1;
    std::string err_text_;
};

}  // namespace harness

#endif
