// Runs a piece of a test in a child process, so that the scanner's process-wide state and a
// fatal exit stay there, and gives back what the child wrote and how it ended.
#ifndef EMBEDDING_CHILD_PROCESS_HPP
#define EMBEDDING_CHILD_PROCESS_HPP

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "process.hpp"

namespace embedding {

using harness::outcome;

// The child reads `input` on standard input, runs body and exits with status 0 through exit(),
// so that the leak check of a sanitizer build runs on what the body left behind.
inline outcome run_in_child(const std::function<void()> &body, std::string_view input = {})
{
    return harness::run(body, input);
}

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
