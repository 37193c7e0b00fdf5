// The filters when something fails under them: each allocation failing in turn, reads failing or
// interrupted, and the reader of their output going away.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

using reliability::launch;
using reliability::outcome;

// How a run that is not expected to succeed ends.
struct ending {
    int status;
    const char *err;
    const char *out;
};

struct filter {
    const char *name;
    const char *program;  // as built
    const char *faulty;   // the same filter with the failing hooks linked in
    const char *input;
    const char *output;                // what the filter writes for input
    const char *output_of_first_line;  // what it writes for input's first line alone
    ending interrupted_before_any_byte;
};

const char *const sample = "hello world\nab 12 mega-kludge\n";
const ending read_failed{2, "input in scanner failed\n", ""};

const filter filters[] = {
    {"wordtally", WORDTALLY, WORDTALLY_FAULTY, sample, " \n 12 -\n5 words 22 chars\n", " \n",
     read_failed},
    {"moreecho", MOREECHO, MOREECHO_FAULTY, sample, "hello world\nab 12 mega-mega-kludge\n",
     "hello world\n", read_failed},
    // tokentag's runtime reads again after an interruption that delivered nothing.
    {"tokentag",
     TOKENTAG,
     TOKENTAG_FAULTY,
     sample,
     "WORD\n WORD\n\nWORD\n NUMBER\n WORD\n-WORD\n\n",
     "WORD\n WORD\n\n",
     {0, "", "WORD\n WORD\n\nWORD\n NUMBER\n WORD\n-WORD\n\n"}},
};

void PrintTo(const filter &f, std::ostream *os)
{
    *os << f.name;
}

std::string name_of(const testing::TestParamInfo<filter> &info)
{
    return info.param.name;
}

class FilterUnderFaults : public testing::TestWithParam<filter> {
  protected:
    // A new file of a unique name holding bytes; removed with the fixture.
    std::string file_with(const std::string &bytes)
    {
        files_.push_back(std::make_unique<harness::temporary_file>(bytes));
        return files_.back()->path();
    }

    outcome faulty(const std::string &input, std::vector<std::pair<std::string, std::string>> env)
    {
        launch how = reliability::of(GetParam().faulty, file_with(input));
        how.environment = std::move(env);
        return reliability::run(how);
    }

  private:
    std::vector<std::unique_ptr<harness::temporary_file>> files_;
};

bool exited_with(const outcome &r, int status)
{
    return !r.timed_out && r.signal == 0 && r.status == status;
}

long read_count(const std::string &path)
{
    std::ifstream log(path);
    long count = -1;
    log >> count;
    return count;
}

// Every allocation fails in turn, until a run makes fewer allocations than the one that would
// fail. A filter allocates its state stack, its buffer stack and its buffer's record and bytes,
// in that order, before it reads anything; each failure is fatal with the name of its site.
TEST_P(FilterUnderFaults, EachAllocationFailingInTurn)
{
    const filter &f = GetParam();
    const std::vector<std::string> sites = {
        "out of dynamic memory in yylex()\n",
        "out of dynamic memory in yyensure_buffer_stack()\n",
        "out of dynamic memory in yy_create_buffer()\n",
        "out of dynamic memory in yy_create_buffer()\n",
    };
    const std::string log = file_with("");
    for (long k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " failing");
        const outcome r = faulty(f.input, {{"TABLESCAN_FAIL_ALLOCATION", std::to_string(k)},
                                           {"TABLESCAN_ALLOCATION_LOG", log}});
        const long made = read_count(log);
        ASSERT_GE(made, 0) << "no count: the run ended by a signal, " << r;
        if (made < k) {
            EXPECT_TRUE(exited_with(r, 0));
            EXPECT_EQ(r.out, f.output);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(static_cast<std::size_t>(k - 1), sites.size());
            break;
        }
        EXPECT_TRUE(exited_with(r, 2)) << r;
        EXPECT_EQ(r.out, "");
        ASSERT_LE(static_cast<std::size_t>(k), sites.size()) << r.err;
        EXPECT_EQ(r.err, sites[static_cast<std::size_t>(k - 1)]);
    }
}

// With no fault asked for, the hooked copy is the program: same output, same status.
TEST_P(FilterUnderFaults, ProgramAndHookedCopyAgree)
{
    const filter &f = GetParam();
    const std::string input = file_with(f.input);
    for (const char *program : {f.program, f.faulty}) {
        SCOPED_TRACE(program);
        const outcome r = reliability::run(reliability::of(program, input));
        EXPECT_TRUE(exited_with(r, 0)) << r;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, f.output);
    }
}

// A directory as standard input: the first read fails with EISDIR.
TEST_P(FilterUnderFaults, InputThatCannotBeRead)
{
    launch how = reliability::of(GetParam().program, "/");
    const outcome r = reliability::run(how);
    EXPECT_TRUE(exited_with(r, 2));
    EXPECT_EQ(r.err, "input in scanner failed\n");
    EXPECT_EQ(r.out, "");
}

// The stream fails with EIO after the first line: what the first line gave stays written.
TEST_P(FilterUnderFaults, ReadErrorAfterALine)
{
    const filter &f = GetParam();
    const outcome r = faulty(f.input, {{"TABLESCAN_FAILING_READ", "eio:12"}});
    EXPECT_TRUE(exited_with(r, 2)) << r;
    EXPECT_EQ(r.err, "input in scanner failed\n");
    EXPECT_EQ(r.out, f.output_of_first_line);
}

// A read interrupted before any byte arrived: tokentag reads again, the other two stop.
TEST_P(FilterUnderFaults, ReadInterruptedBeforeAnyByte)
{
    const ending &expected = GetParam().interrupted_before_any_byte;
    const outcome r = faulty(GetParam().input, {{"TABLESCAN_FAILING_READ", "eintr:0"}});
    EXPECT_TRUE(exited_with(r, expected.status)) << r;
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(r.out, expected.out);
}

// An interruption after some bytes arrived ends that read short, which is accepted: every filter
// goes on, and the end of input later is the end of input, not a read error.
TEST_P(FilterUnderFaults, ReadInterruptedAfterSomeBytes)
{
    const filter &f = GetParam();
    const outcome r = faulty(f.input, {{"TABLESCAN_FAILING_READ", "eintr:5"}});
    EXPECT_TRUE(exited_with(r, 0)) << r;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, f.output);
}

// The reader of the output goes away: an endless input must end the filter by SIGPIPE, at once.
TEST_P(FilterUnderFaults, ReaderGoneEndsTheFilter)
{
    for (const char *input : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(input);
        launch how = reliability::of(GetParam().program, input);
        how.close_output_after = 65536;
        how.deadline = std::chrono::seconds(20);
        const outcome r = reliability::run(how);
        EXPECT_FALSE(r.timed_out) << "still running long after its reader left";
        EXPECT_EQ(r.signal, SIGPIPE) << r;
        EXPECT_EQ(r.err, "");
    }
}

// With SIGPIPE ignored the writes fail instead, and the end of the run reports it.
TEST_P(FilterUnderFaults, ReaderGoneWithSigpipeIgnored)
{
    std::string input;
    for (int i = 0; i < 20000; ++i) {
        input += "line 12 of mega-text\n";
    }
    launch how = reliability::of(GetParam().program, file_with(input));
    how.close_output_after = 0;
    how.ignore_sigpipe = true;
    const outcome r = reliability::run(how);
    EXPECT_TRUE(exited_with(r, 2)) << r;
    EXPECT_EQ(r.err, "write error: Broken pipe\n");
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterUnderFaults, testing::ValuesIn(filters), name_of);

}  // namespace
