// tablescan-rules: compiles a rules file into a C++ header defining a table set.
//
//   tablescan-rules --type NAME [--output HEADER] FILE
//   tablescan-rules --dump PASS [--type NAME] FILE
//
// Status 0 with the header written, 1 when the rules have a problem (FILE:LINE:OFFSET: message
// on standard error), 2 on a usage error or a file that cannot be read or written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "compile_rules.hpp"
#include "header_writer.hpp"
#include "rule_names.hpp"
#include "rules_directives.hpp"
#include "rules_file.hpp"

namespace {

constexpr int status_rules_problem = 1;
constexpr int status_trouble = 2;

constexpr std::string_view usage = "usage: tablescan-rules --type NAME [--output HEADER] FILE\n";

constexpr std::string_view help =
    "Compiles a rules file into a C++ header that defines the table set NAME, or with\n"
    "--dump PASS [--type NAME] FILE prints what one pass of the compiler made of it.\n"
    "\n"
    "  --type NAME       the table-set type to define; a qualified name (my::c_tokens) opens\n"
    "                    its namespaces\n"
    "  --output HEADER   write the header to HEADER instead of standard output, and only when\n"
    "                    the rules compile\n"
    "  --dump PASS       print what the compiler's pass PASS made of the rules instead of the\n"
    "                    header: parse, simplify, positions, subsets, minimise, classes or\n"
    "                    compress\n"
    "  --help            show this text\n"
    "\n"
    "FILE holds one rule a line: a rule name, blanks, then the pattern to the end of the line.\n"
    "Blank lines and lines starting with '#' are skipped. Each rule name becomes a constant of\n"
    "NAME holding the rule's number. Problems are reported as FILE:LINE:OFFSET: message.\n"
    "Status: 0 done, 1 a problem in the rules, 2 a usage error or a file that cannot be used.\n";

int usage_error(std::string_view message)
{
    std::cerr << "tablescan-rules: " << message << '\n' << usage;
    return status_trouble;
}

struct options {
    std::string type_name;
    std::string output;
    std::string file;
    std::string dump;  // the pass to print, or empty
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
    bool have_file = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::cout << usage << '\n' << help;
            return 0;
        }
        if (arg == "--type" || arg == "--output" || arg == "--dump") {
            if (i + 1 == argc) {
                return usage_error(std::string(arg) + " needs a value");
            }
            (arg == "--type" ? parsed.type_name
                             : (arg == "--output" ? parsed.output : parsed.dump)) = argv[++i];
            have_type = have_type || arg == "--type";
        } else if (arg.starts_with("--dump=")) {
            parsed.dump = arg.substr(7);
        } else if (arg.starts_with("--type=")) {
            parsed.type_name = arg.substr(7);
            have_type = true;
        } else if (arg.starts_with("--output=")) {
            parsed.output = arg.substr(9);
        } else if (arg.size() > 1 && arg.front() == '-') {
            return usage_error("unknown option '" + std::string(arg) + "'");
        } else if (have_file) {
            return usage_error("only one rules file, please: '" + std::string(arg) + "'");
        } else {
            parsed.file = arg;
            have_file = true;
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
    if (auto problem = have_type ? rules_tool::type_name_problem(parsed.type_name) : std::nullopt) {
        return usage_error(*problem);
    }
    if (!have_file) {
        return usage_error("missing the rules file");
    }
    return parsed;
}

// Reads a whole file; false with errno set when it cannot.
bool read_file(const std::string &name, std::string &contents)
{
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char block[8192];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        contents.append(block, got);
    }
    const bool failed = std::ferror(file) != 0;
    const int saved = errno;
    std::fclose(file);
    errno = saved;
    return !failed;
}

}  // namespace

int main(int argc, char **argv)
{
    const auto parsed = parse_arguments(argc, argv);
    if (const int *status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const auto &opts = std::get<options>(parsed);

    std::string contents;
    if (!read_file(opts.file, contents)) {
        std::cerr << "tablescan-rules: cannot read " << opts.file << ": " << std::strerror(errno)
                  << '\n';
        return status_trouble;
    }

    const auto last_colons = opts.type_name.rfind("::");
    const std::string_view short_name =
        last_colons == std::string::npos ? std::string_view(opts.type_name)
                                         : std::string_view(opts.type_name).substr(last_colons + 2);
    const auto read = rules_tool::read_rules(contents, short_name);
    const auto report = [&](const rules_tool::file_diagnostic &d) {
        std::cerr << opts.file << ':' << d.line << ':' << d.offset << ": " << d.message << '\n';
        return status_rules_problem;
    };
    if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&read)) {
        return report(*d);
    }
    const auto directives = rules_tool::read_directives(contents);
    if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&directives)) {
        return report(*d);
    }
    const auto &rules = std::get<std::vector<rules_tool::rule_line>>(read);
    if (rules.empty()) {
        return report({0, 0, "the file holds no rule"});
    }
    const auto how = std::get<tablescan::rules::encoding>(directives);
    if (!opts.dump.empty()) {
        const rules_tool::pass_dump dump(std::cout, opts.dump, rules);
        const auto compiled = rules_tool::compile_rules(rules, how, &dump);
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
    const auto compiled = rules_tool::compile_rules(rules, how);
    if (const auto *d = std::get_if<rules_tool::file_diagnostic>(&compiled)) {
        return report(*d);
    }

    std::ostringstream header;
    rules_tool::write_header(header, opts.type_name, opts.file, rules,
                             std::get<rules_tool::table_data>(compiled));
    const std::string text = header.str();
    if (opts.output.empty()) {
        std::cout << text << std::flush;
        if (!std::cout) {
            std::cerr << "tablescan-rules: cannot write standard output\n";
            return status_trouble;
        }
        return 0;
    }
    // Written in full or not at all, so that a failed build step leaves no header a build
    // could take for up to date.
    const std::string partial = opts.output + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "tablescan-rules: cannot write " << partial << '\n';
            std::remove(partial.c_str());
            return status_trouble;
        }
    }
    if (std::rename(partial.c_str(), opts.output.c_str()) != 0) {
        std::cerr << "tablescan-rules: cannot write " << opts.output << ": " << std::strerror(errno)
                  << '\n';
        std::remove(partial.c_str());
        return status_trouble;
    }
    return 0;
}
