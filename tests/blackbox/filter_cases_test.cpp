// Each row of a program's table must come out the same whether the input comes through a pipe
// or from a regular file. The tables are in <program>_cases.cpp.
#include "filters.hpp"

namespace blackbox {
namespace {

TEST_P(filter_cases, from_pipe_and_from_file)
{
    const filter_case &c = GetParam();
    EXPECT_TRUE(gives(run(*c.program, c.input), c.expected)) << "input through a pipe";
    EXPECT_TRUE(gives(run(*c.program, c.input, from_file()), c.expected)) << "input from a file";
}

}  // namespace
}  // namespace blackbox
