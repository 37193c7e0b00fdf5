// Running a filter as a child process: its input from a path, its output and errors collected,
// with a deadline so that a hang fails the test instead of stalling the suite.
#ifndef TABLESCAN_RELIABILITY_PROCESS_HPP
#define TABLESCAN_RELIABILITY_PROCESS_HPP

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "../harness/process.hpp"

namespace reliability {

using harness::outcome;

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
    harness::run_options options;
    options.in = harness::stdin_kind::path;
    options.input_path = how.input_path;
    options.environment = how.environment;
    options.ignore_sigpipe = how.ignore_sigpipe;
    if (how.close_output_after >= 0) {
        options.out = harness::stdout_kind::closed_early;
        options.read_before_close = static_cast<std::size_t>(how.close_output_after);
    }
    options.deadline = how.deadline;
    return harness::run(how.program, "", options);
}

}  // namespace reliability

#endif
