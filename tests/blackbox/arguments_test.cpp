// The command line: --help and --version answer on standard output, any other argument is
// refused on standard error with status 2, and in every case the input is left unread.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "filters.hpp"

namespace blackbox {
namespace {

// Bytes waiting in the pipe; a program that reads any of them would scan them.
const std::string waiting_input = "notes about mega-kludge 42\n";

struct arguments_case {
    const std::string *program;
    std::string name;  // a test name
    std::vector<std::string> arguments;
    outcome expected;
    bool onto_dev_full = false;
};

void PrintTo(const arguments_case &c, std::ostream *os)
{
    *os << c.name;
}

std::string usage(const std::string &name, const std::string &description)
{
    return "usage: " + name + " < input > output\n       " + name + " --help | --version\n" +
           description +
           "It reads standard input, writes standard output and takes no other arguments.\n";
}

const std::string wordtally_help = usage(
    "wordtally",
    "Copies its input with every word (a maximal run of the ASCII letters A-Z and a-z) removed,\n"
    "then writes the line \"N words M chars\": the number of words and of letters in them.\n");
const std::string moreecho_help = usage(
    "moreecho", "Copies its input, but every \"mega-\" is written and written again in front of "
                "the next\ntoken, so that \"mega-kludge\" comes out as \"mega-mega-kludge\".\n");
const std::string tokentag_help =
    usage("tokentag",
          "Writes a line \"NUMBER\" for each run of digits and \"WORD\" for each letter with the\n"
          "letters and digits after it, and copies every other byte of its input.\n");
// A filter that defines no description of its own gets the support library's.
const std::string undescribed_help =
    usage("tokentag_undescribed",
          "Scans its input with rules of its own and writes what their actions make of it.\n");

std::vector<arguments_case> cases()
{
    const std::string disk_full_text(disk_full);
    std::vector<arguments_case> all;
    for (const auto &[program, name, help] :
         {std::tuple{&wordtally, "wordtally", &wordtally_help},
          std::tuple{&moreecho, "moreecho", &moreecho_help},
          std::tuple{&tokentag, "tokentag", &tokentag_help},
          std::tuple{&undescribed, "tokentag_undescribed", &undescribed_help}}) {
        const std::string n = name;
        all.push_back({program, n + "_help", {"--help"}, {*help}});
        all.push_back({program, n + "_version", {"--version"}, {n + " (tablescan) " + version}});
        const outcome refused{"", n + ": takes no arguments; reads standard input\n", 2};
        // A file name, the usual spellings of options that are not taken, the empty argument,
        // and the two answers given something more.
        const std::vector<std::pair<std::string, std::vector<std::string>>> refusals = {
            {"file_name", {"notes.txt"}},
            {"dash", {"-"}},
            {"double_dash", {"--"}},
            {"short_help", {"-h"}},
            {"help_in_capitals", {"--HELP"}},
            {"help_with_value", {"--help=all"}},
            {"empty", {""}},
            {"help_and_version", {"--help", "--version"}},
            {"version_and_file", {"--version", "notes.txt"}},
            {"file_and_help", {"notes.txt", "--help"}},
        };
        for (const auto &[refusal, arguments] : refusals) {
            all.push_back({program, n + "_refuses_" + refusal, arguments, refused});
        }
        all.push_back(
            {program, n + "_help_onto_dev_full", {"--help"}, {"", disk_full_text, 2}, true});
    }
    return all;
}

class arguments : public testing::TestWithParam<arguments_case> {};

TEST_P(arguments, answered_without_reading_the_input)
{
    const arguments_case &c = GetParam();
    run_options options = c.onto_dev_full ? onto_dev_full() : run_options{};
    options.arguments = c.arguments;
    options.collect_unread_input = true;
    const run_result result = run(*c.program, waiting_input, options);
    EXPECT_TRUE(gives(result, c.expected));
    EXPECT_TRUE(same_bytes(result.unread_input, waiting_input)) << "input left in the pipe";
}

INSTANTIATE_TEST_SUITE_P(filters, arguments, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<arguments_case> &info) {
                             return info.param.name;
                         });

// A directory as standard input fails every read, so a program that tried one would end with
// "input in scanner failed" instead.
TEST(refused_arguments, before_any_read)
{
    run_options options;
    options.in = stdin_kind::directory;
    options.arguments = {"notes.txt"};
    EXPECT_TRUE(gives(run(wordtally, "", options),
                      {"", "wordtally: takes no arguments; reads standard input\n", 2}));
}

}  // namespace
}  // namespace blackbox
