// The suites' one way of running something in a child process: a function of the test itself,
// so that the scanner's process-wide state and a fatal exit stay in the child, or a built
// program. Standard input comes from an unlinked temporary file; standard output and standard
// error are collected through pipes until the child ends or its deadline passes.
#ifndef TABLESCAN_TESTS_HARNESS_CHILD_PROCESS_HPP
#define TABLESCAN_TESTS_HARNESS_CHILD_PROCESS_HPP

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

// How a child ended and what it wrote.
struct outcome {
    std::string out;         // standard output
    std::string err;         // standard error
    int status = -1;         // exit status, or -1 when a signal ended the child
    int signal = 0;          // the signal that ended the child, or 0
    bool timed_out = false;  // the deadline passed and the child was killed

    bool operator==(const outcome &) const = default;
};

std::ostream &operator<<(std::ostream &stream, const outcome &o);

// Bytes as a test message shows them: newlines, NULs and other control bytes escaped.
std::string escaped(std::string_view bytes);

struct child_options {
    std::string_view input;  // standard input of the child
    std::chrono::milliseconds deadline{60000};
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    bool ignore_sigpipe = false;  // the child ignores SIGPIPE; otherwise it has the default
};

inline child_options with_input(std::string_view input)
{
    child_options options;
    options.input = input;
    return options;
}

// Forks; the child runs body and ends through exit(0), so that output still buffered is
// written and the leak check of a sanitizer build runs on what body left behind.
outcome run_in_child(const std::function<void()> &body, const child_options &options = {});

// Forks and runs program with no arguments.
outcome run_program(const std::string &program, const child_options &options = {});

// Reads fd to its end.
std::string drain(int fd);

// A new regular file of a unique name in the test's temporary directory, holding bytes; the
// file is removed when the object goes.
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

}  // namespace harness

#endif
