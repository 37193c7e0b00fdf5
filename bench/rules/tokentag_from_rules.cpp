// tokentag's scanner over tables compiled from its rules, for comparing the speed of compiled
// tables with the hand-written ones in programs/tokentag: the program's own rule declarations
// (so the same actions and the same echoing rule), only the table set differs.
#include <array>
#include <string_view>

#include "../../programs/tokentag/tokentag_scanner.hpp"
#include "tablescan/rules.hpp"
#include "tablescan/token_loop.hpp"

namespace {

struct tokentag_rules {
    static constexpr std::array<std::string_view, 2> patterns = {"[0-9]+", "[A-Za-z][A-Za-z0-9]*"};
};

struct tokentag_scanner {
    using tables = tablescan::rule_tables<tokentag_rules>;
    static constexpr tablescan::runtime_variant variant = tokentag::scanner::variant;
    static constexpr auto rules = tokentag::scanner::rules;
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<tokentag_scanner>();
}
