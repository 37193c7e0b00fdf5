// Each row of a program's table, through a pipe. The tables are in <program>_cases.cpp.
#include "filters.hpp"

namespace blackbox {
namespace {

TEST_P(filter_cases, gives_its_expected_output)
{
    const filter_case &c = GetParam();
    EXPECT_TRUE(gives(run(*c.program, c.input), c.expected));
}

}  // namespace
}  // namespace blackbox
