// Running a filter as a child process on given bytes, with its standard streams on pipes, a
// regular file, /dev/full or a pseudo-terminal, and collecting what it wrote and how it ended.
//
// Every wait is bounded by a deadline, so that a program that hangs fails its test instead of
// stopping the suite; a child still running at the deadline is killed.
#ifndef TABLESCAN_BLACKBOX_PROCESS_HPP
#define TABLESCAN_BLACKBOX_PROCESS_HPP

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace blackbox {

// Where the child's standard input comes from.
enum class stdin_kind {
    pipe,          // a pipe fed by the harness, in pieces if run_options::piece says so
    regular_file,  // an unlinked temporary file holding the input
    directory,     // a directory: every read fails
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
    std::size_t piece = 0;               // bytes per write into the pipe; 0: as many as it takes
    std::chrono::microseconds pause{0};  // wait between two pieces
    stdout_kind out = stdout_kind::captured;
    std::size_t read_before_close = 0;  // stdout_kind::closed_early: output read before closing
    bool stderr_on_terminal = false;    // stdout_kind::terminal: standard error on it too, so that
                                        // run_result::out shows how the two interleave
    std::chrono::milliseconds deadline{60000};
    // stdin_kind::pipe: the harness keeps the pipe's read end too, and takes what the program
    // left unread once it has ended. The input must then fit in the pipe (64 KiB).
    bool collect_unread_input = false;
};

// How a child ended and what it wrote.
struct run_result {
    std::string out;           // standard output, when captured (or read before the close)
    std::string err;           // standard error
    int status = -1;           // exit status, or -1 if the child did not exit
    int signal = 0;            // the signal that ended the child, or 0
    bool timed_out = false;    // the deadline passed and the child was killed
    std::string unread_input;  // run_options::collect_unread_input: the input left in the pipe
};

// Runs program with the arguments of options on input and waits for it to end.
run_result run(const std::string &program, std::string_view input, const run_options &options = {});

// A child whose standard input and output are the slave side of a pseudo-terminal in canonical
// mode without echo and without output processing, so that the bytes read back are exactly the
// bytes the program wrote. Its standard error is a pipe.
class terminal_session {
  public:
    explicit terminal_session(const std::string &program);
    ~terminal_session();
    terminal_session(const terminal_session &) = delete;
    terminal_session &operator=(const terminal_session &) = delete;

    // Types bytes on the terminal.
    void send(std::string_view bytes);

    // What the program writes on the terminal, up to count bytes; less if wait passes first.
    std::string receive(std::size_t count, std::chrono::milliseconds wait);

    // Types the end-of-file character, then collects the rest of the output until the program
    // has ended.
    run_result finish(std::chrono::milliseconds wait = std::chrono::milliseconds{60000});

  private:
    void drain_stderr();

    pid_t pid_ = -1;
    int master_ = -1;
    int err_ = -1;
    std::string err_text_;
};

}  // namespace blackbox

#endif
