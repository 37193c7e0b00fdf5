// Built without exceptions: a failing scan ends with the end token and leaves the object
// failed(), with the message and the position; reset, it scans again. Exit status 0 when all
// holds, 1 with a line on standard error for each check that does not.
#include <cstdio>
#include <string>
#include <string_view>

#include "object_rules.hpp"
#include "tablescan/scanner_object.hpp"

namespace {

struct pulled_definition {
    using tables = objects_test::tables;
};

int failures = 0;

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "not so: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main()
{
    const std::string bytes = "ab\ncd " + std::string(100, 'x') + " ef";
    tablescan::scanner<pulled_definition> s{std::string_view(bytes)};
    s.set_length_cap(50);
    int tokens = 0;
    while (s.next()) {
        ++tokens;
    }
    check(tokens == 4, "the four tokens before the long one are scanned");
    check(s.failed(), "the object is failed");
    check(s.error() == "token too large, exceeds the scanner's length cap", "the message");
    check(s.error_line() == 2 && s.error_column() == 4, "the position");
    s.reset(std::string_view("a b"));
    check(!s.failed(), "reset clears the failure");
    const tablescan::token t = s.next();
    check(t.rule == objects_test::rules::name && t.text == "a", "a reset object scans again");
    return failures == 0 ? 0 : 1;
}
