// Runs a piece of a test in a child process, so that the scanner's process-wide state and a
// fatal exit stay there, and gives back what the child wrote and how it ended.
#ifndef EMBEDDING_CHILD_PROCESS_HPP
#define EMBEDDING_CHILD_PROCESS_HPP

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace embedding {

struct outcome {
    std::string out;  // standard output
    std::string err;  // standard error
    int status;       // exit status, or 128 + the signal that ended the child

    bool operator==(const outcome &) const = default;
};

std::ostream &operator<<(std::ostream &stream, const outcome &o);

// Forks; the child reads `input` on standard input, runs body and exits with status 0 through
// exit(), so that the leak check of a sanitizer build runs on what the body left behind.
outcome run_in_child(const std::function<void()> &body, std::string_view input = {});

// The outcome of a body that ends normally with this trace.
inline outcome normal(std::string out)
{
    return {std::move(out), "", 0};
}

// The outcome of a body that ends through the fatal error with this message.
inline outcome fatal_error(std::string out, const std::string &message)
{
    return {std::move(out), message + "\n", 2};
}

}  // namespace embedding

#endif
