// config_objects: the config tokenizer as scanner objects, with no process-wide state.
//
//   config_objects FILE   the tokens of FILE, one a line: "LINE:COLUMN KIND TEXT", blanks and
//                         newlines left out; then, from a second object pushed over a string
//                         while the first is open, how many names it holds
//
// The first object is pulled: next() returns each token with its position. The second is
// pushed: its actions count, given the object's context.
#include <cstdio>
#include <string_view>

#include "config_rules.hpp"
#include "tablescan/scanner_object.hpp"

namespace {

const char *const kinds[] = {"",        "name",   "equals",  "string",    "integer",
                             "comment", "blanks", "newline", "unexpected"};

struct config_tokenizer {
    using tables = config_tables;
};

int names = 0;

struct name_counter {
    using tables = config_tables;
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &) { ++names; },  // name
        [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
        [](tablescan::scan_context &s) {  // any other byte: stop there, with its column
            return s.token_column();
        });
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: config_objects FILE\n", stderr);
        return 2;
    }
    std::FILE *file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    try {
        tablescan::scanner<config_tokenizer> tokens{file};
        tablescan::scanner<name_counter> counter{std::string_view("a = b c ! d e")};
        const int stopped_at = counter.scan();
        while (const tablescan::token t = tokens.next()) {
            if (t.rule != config_tables::blanks && t.rule != config_tables::newline) {
                std::printf("%d:%d %s %.*s\n", t.line, t.column, kinds[t.rule],
                            static_cast<int>(t.text.size()), t.text.data());
            }
        }
        std::printf("names before column %d: %d\n", stopped_at, names);
        (void)counter.scan();
        std::printf("names: %d\n", names);
    } catch (const tablescan::scan_error &e) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], e.line(), e.column(), e.what());
        return 1;
    }
    std::fclose(file);
    return 0;
}
