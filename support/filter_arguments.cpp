/*
 * Sorts the command line into three outcomes: nothing to answer, one option answered on standard
 * output, or a refusal on standard error. Both answers end in yy_finish_output, so its result
 * becomes the exit status.
 */
#include "tablescan/filter_arguments.h"

#include <cstdio>
#include <cstring>

#include "tablescan/finish_output.h"

namespace {

// The name the filter was started under, without its directory.
const char *program_name(int argc, char **argv)
{
    if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') {
        return "filter";
    }
    // "bin/wordtally" gives "wordtally"; "bin/" has nothing after its slash, so it is kept whole.
    const char *slash = std::strrchr(argv[0], '/');
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : argv[0];
}

}  // namespace

extern "C" int yy_filter_arguments(int argc, char **argv)
{
    if (argc <= 1) {
        return -1;
    }
    const char *name = program_name(argc, argv);
    // The count must be exactly 2: "--help --version" falls through to the refusal.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s < input > output\n"
                    "       %s --help | --version\n"
                    "%s"
                    "It reads standard input, writes standard output and takes no other "
                    "arguments.\n",
                    name, name, yy_filter_description);
        return yy_finish_output();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (tablescan) %s\n", name, TABLESCAN_PROJECT_VERSION);
        return yy_finish_output();
    }
    std::fprintf(stderr, "%s: takes no arguments; reads standard input\n", name);
    return 2;
}
