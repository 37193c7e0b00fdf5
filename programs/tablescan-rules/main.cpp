// tablescan-rules: compiles a rules file into a C++ header defining a table set.
//
//   tablescan-rules --type NAME [--output HEADER] FILE
//   tablescan-rules --dump PASS [--type NAME] FILE
//
// Status 0 with the header written, 1 when the rules have a problem (FILE:LINE:COLUMN: message
// on standard error) or memory runs out, 2 on a usage error or a file that cannot be read or
// written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <variant>

#include "c_interface_writer.hpp"
#include "compile_rules.hpp"
#include "header_writer.hpp"
#include "output_file.hpp"
#include "rule_names.hpp"
#include "rules_file.hpp"

namespace {

// Turns the command line into checked options, compiles the named rules file and delivers either
// the header or a print of one compiler pass. parse_arguments settles every usage question before
// run opens a file, so run can rely on the combinations it lets through. A failure is printed
// where it is found and travels up as an exit status; running out of memory instead reaches main
// as an exception. The identity of the rules file, taken while it is read, goes along to the
// writers so that an output can be compared with it. The header is built in memory after a
// successful compile, so rules with a problem leave the output untouched.
constexpr int status_rules_problem = 1;
constexpr int status_trouble = 2;

constexpr std::string_view usage = "usage: tablescan-rules --type NAME [--output HEADER] FILE\n";

// Printed after usage by --help. The passes are spelled out here and again in the message for an
// unknown pass, while the check itself goes by pass_names: a change to that list has to be made in
// all three places.
constexpr std::string_view help =
    "Compiles a rules file into a C++ header that defines the table set NAME, or with\n"
    "--dump PASS [--type NAME] FILE prints what one pass of the compiler made of it.\n"
    "\n"
    "  --type NAME       the table-set type to define; a qualified name (my::c_tokens) opens\n"
    "                    its namespaces\n"
    "  --output HEADER   write the header to HEADER instead of standard output, and only when\n"
    "                    the rules compile; a regular file is replaced whole, through a link\n"
    "                    if HEADER is one, a FIFO or character device written to\n"
    "  --dump PASS       print what the compiler's pass PASS made of the rules instead of the\n"
    "                    header: parse, simplify, positions, subsets, minimise, classes or\n"
    "                    compress\n"
    "  --c-interface PREFIX  also write PREFIX.h and PREFIX.cpp beside HEADER (--output): a C\n"
    "                    interface to scanner objects of NAME\n"
    "  --help            show this text\n"
    "\n"
    "FILE holds one rule a line: a rule name, blanks, then the pattern, which ends at a blank\n"
    "that is not escaped, quoted or in a byte set; a '#' comment may follow it. A line\n"
    "'%define NAME PATTERN' names a pattern that later patterns use as {NAME}; %inclusive,\n"
    "%exclusive and %end-of-input declare start conditions. Blank lines and lines starting\n"
    "with '#' are skipped. Each rule name becomes a constant of NAME holding the rule's\n"
    "number. Problems are reported as FILE:LINE:COLUMN: message.\n"
    "Status: 0 done, 1 a problem in the rules, 2 a usage error or a file that cannot be used.\n";

// Returns the status so that a caller can print and leave in one statement, whether it returns an
// int, an optional or the variant of parse_arguments.
int usage_error(std::string_view message)
{
    std::cerr << "tablescan-rules: " << message << '\n' << usage;
    return status_trouble;
}

// After parse_arguments, type_name is empty only together with a dump, output is empty when a dump
// is set, and a c_interface comes only with an output.
struct options {
    std::string type_name;
    std::string output;
    std::string file;
    std::string dump;         // the pass to print, or empty
    std::string c_interface;  // the prefix of the C interface to write, or empty
};

bool is_pass_name(std::string_view name)
{
    for (const std::string_view pass : rules_tool::pass_names) {
        if (name == pass) {
            return true;
        }
    }
    return false;
}

// The options, or the status to end with.
std::variant<options, int> parse_arguments(int argc, char **argv)
{
    options parsed;
    bool have_type = false;
    bool have_output = false;
    bool have_dump = false;
    bool have_file = false;
    // The value of --type, --output or --dump, each given once.
    const auto take = [&](std::string_view option, std::string_view value) -> std::optional<int> {
        // Both selections end in --dump as the remaining case, so another option routed through
        // here needs a branch in each; otherwise its value would land in dump.
        bool &have = option == "--type"     ? have_type
                     : option == "--output" ? have_output
                                            : have_dump;
        if (have) {
            return usage_error(std::string(option) + " given twice");
        }
        have = true;
        (option == "--type"     ? parsed.type_name
         : option == "--output" ? parsed.output
                                : parsed.dump) = value;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes effect when the loop reaches it: arguments before it have been checked already,
        // those after it are not looked at.
        if (arg == "--help") {
            std::cout << usage << '\n' << help;
            return 0;
        }
        std::optional<int> failed;
        if (arg == "--type" || arg == "--output" || arg == "--dump") {
            if (i + 1 == argc) {
                return usage_error(std::string(arg) + " needs a value");
            }
            // The next argument is taken as the value even if it starts with a dash: in "--type
            // --output x", the type name is "--output" and x the rules file.
            failed = take(arg, argv[++i]);
        } else if (arg == "--c-interface") {
            if (i + 1 == argc) {
                return usage_error("--c-interface needs a value");
            }
            if (!parsed.c_interface.empty()) {
                return usage_error("--c-interface given twice");
            }
            // The prefix is checked at once, ahead of the later arguments, whereas the type name
            // is checked after the loop.
            parsed.c_interface = argv[++i];
            if (auto problem = rules_tool::c_prefix_problem(parsed.c_interface)) {
                return usage_error(*problem);
            }
        } else if (arg.starts_with("--dump=")) {
            failed = take("--dump", arg.substr(7));
        } else if (arg.starts_with("--type=")) {
            failed = take("--type", arg.substr(7));
        } else if (arg.starts_with("--output=")) {
            failed = take("--output", arg.substr(9));
        } else if (arg.size() > 1 && arg.front() == '-') {
            return usage_error("unknown option '" + std::string(arg) + "'");
        } else if (have_file) {
            return usage_error("only one rules file, please: '" + std::string(arg) + "'");
        } else {
            parsed.file = arg;
            have_file = true;
        }
        if (failed) {
            return *failed;
        }
    }
    if (!parsed.dump.empty() && !is_pass_name(parsed.dump)) {
        return usage_error("unknown pass '" + parsed.dump +
                           "' for --dump: parse, simplify, positions, subsets, minimise, "
                           "classes or compress");
    }
    if (!parsed.dump.empty() && !parsed.output.empty()) {
        return usage_error("--dump prints to standard output: leave out --output");
    }
    if (!have_type && parsed.dump.empty()) {
        return usage_error("missing --type NAME");
    }
    // A type name given along with --dump is checked too; without one there is nothing to check.
    if (auto problem = have_type ? rules_tool::type_name_problem(parsed.type_name) : std::nullopt) {
        return usage_error(*problem);
    }
    if (!have_file) {
        return usage_error("missing the rules file");
    }
    // This also refuses --c-interface with --dump, since a dump has got this far only with an
    // empty output.
    if (!parsed.c_interface.empty() && parsed.output.empty()) {
        return usage_error("--c-interface writes beside the header: give --output HEADER");
    }
    return parsed;
}

enum class read_result { done, failed, too_large };

// Reads a whole file of at most max_rules_file_size bytes, and where it came from; failed with
// errno set when it cannot be read, too_large as soon as it holds more.
read_result read_file(const std::string &name, std::string &contents,
                      std::optional<rules_tool::file_identity> &identity)
{
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return read_result::failed;
    }
    struct stat status {};
    // Asks the open descriptor, not the name, so the identity is that of the file being read even
    // if the name is moved to another meanwhile. When the call fails, identity stays empty and
    // write_output skips its comparison.
    if (::fstat(fileno(file), &status) == 0) {
        identity = rules_tool::file_identity{status.st_dev, status.st_ino};
    }
    char block[8192];
    std::size_t got = 0;
    bool too_large = false;
    while (!too_large && (got = std::fread(block, 1, sizeof block, file)) > 0) {
        // Compared before appending, so contents never exceeds the limit and the subtraction
        // cannot wrap. With a limit of 10000, a first block of 8192 fits and leaves 1808; a second
        // of 1808 is still accepted, one of 1809 is not.
        too_large = got > rules_tool::max_rules_file_size - contents.size();
        if (!too_large) {
            contents.append(block, got);
        }
    }
    const bool failed = std::ferror(file) != 0;
    // fclose may change errno, and run prints it for a failed read.
    const int saved = errno;
    std::fclose(file);
    errno = saved;
    return too_large ? read_result::too_large : failed ? read_result::failed : read_result::done;
}

int run(const options &opts)
{
    std::string contents;
    std::optional<rules_tool::file_identity> identity;
    switch (read_file(opts.file, contents, identity)) {
    case read_result::done:
        break;
    case read_result::failed:
        std::cerr << "tablescan-rules: cannot read " << opts.file << ": " << std::strerror(errno)
                  << '\n';
        return status_trouble;
    case read_result::too_large:
        // Line and column 0 stand for a problem of the file as a whole, keeping the
        // FILE:LINE:COLUMN form.
        std::cerr << opts.file << ":0:0: rules file too large (over "
                  << rules_tool::max_rules_file_size << " bytes)\n";
        return status_rules_problem;
    }

    // The part after the last "::": for my::c_tokens, rfind gives 2 and the name starts at 4,
    // c_tokens. An unqualified name is used whole, and a dump without --type gives an empty one.
    const auto last_colons = opts.type_name.rfind("::");
    const std::string_view short_name =
        last_colons == std::string::npos ? std::string_view(opts.type_name)
                                         : std::string_view(opts.type_name).substr(last_colons + 2);
    const auto read = rules_tool::read_rules(contents, short_name);
    const auto report = [&](const rules_tool::file_diagnostic &d) {
        std::cerr << opts.file << ':' << d.line << ':' << d.column << ": " << d.message << '\n';
        return status_rules_problem;
    };
    if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&read)) {
        return report(*d);
    }
    // file and rules refer into read, which therefore has to stay alive through compiling and
    // writing.
    const auto &file = std::get<rules_tool::rules_file>(read);
    const auto &rules = file.rules;
    if (rules.empty()) {
        return report({0, 0, "the file holds no rule"});
    }
    if (!opts.dump.empty()) {
        const rules_tool::pass_dump dump(std::cout, opts.dump, rules);
        const auto compiled = rules_tool::compile_rules(file, &dump);
        // Flushed before a diagnostic is reported, so that what was printed up to the problem
        // comes out first and a failed write is noticed. Such a failure outranks a problem in the
        // rules: status 2, not 1.
        std::cout << std::flush;
        if (!std::cout) {
            std::cerr << "tablescan-rules: cannot write standard output\n";
            return status_trouble;
        }
        if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&compiled)) {
            return report(*d);
        }
        return 0;
    }
    const auto compiled = rules_tool::compile_rules(file);
    if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&compiled)) {
        return report(*d);
    }

    std::ostringstream header;
    rules_tool::write_header(header, opts.type_name, opts.file, file,
                             std::get<rules_tool::table_data>(compiled));
    const std::string text = header.str();
    if (opts.output.empty()) {
        // Without the flush, an error such as a full disk could show up only at exit, after status
        // 0 had been chosen.
        std::cout << text << std::flush;
        if (!std::cout) {
            std::cerr << "tablescan-rules: cannot write standard output\n";
            return status_trouble;
        }
        return 0;
    }
    // Written in full or not at all, so that a failed build step leaves no header a build
    // could take for up to date.
    if (const auto problem = rules_tool::write_output(opts.output, text, identity)) {
        std::cerr << "tablescan-rules: cannot write " << *problem << '\n';
        return status_trouble;
    }
    if (!opts.c_interface.empty() &&
        !rules_tool::write_c_interface(opts.output, opts.type_name, opts.c_interface, identity)) {
        return status_trouble;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        const auto parsed = parse_arguments(argc, argv);
        // An int here means stop, not necessarily failure: --help arrives this way with 0.
        if (const int *status = std::get_if<int>(&parsed)) {
            return *status;
        }
        return run(std::get<options>(parsed));
    } catch (const std::bad_alloc &) {
        // Memory ran out in the compiler or in writing: one line, not an abort.
        std::cerr << "tablescan-rules: out of memory\n";
        return status_rules_problem;
    } catch (const std::length_error &) {
        // A size beyond what a container can hold is memory running out too.
        std::cerr << "tablescan-rules: out of memory\n";
        return status_rules_problem;
    }
}
