// A rule list built at compile time with the fault the macro names; the build must stop and
// show the fault's rule, offset and message in its first lines. INTACT builds a list without one.
#include <array>
#include <string_view>

#include "tablescan/rules.hpp"

namespace {

struct faulty_rules {
#if defined(INTACT)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "[0-9]+"};
#elif defined(UNMATCHED_PAREN)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "(ab"};
#elif defined(NEVER_WINS)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "if"};
#elif defined(TOO_LARGE)
    static constexpr std::array<std::string_view, 1> patterns = {"(a|b)*a(a|b){8}"};
#elif defined(PROPERTY_TOO_LARGE)
    // Refused before its UTF-8 form is built, which would pass clang's limit.
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 1> patterns = {"\\p{XID_Start}+"};
#elif defined(BAD_CODE_POINT)
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "\\u{110000}"};
#endif
};

static_assert(tablescan::verify_table_set<tablescan::rule_tables<faulty_rules>>());

}  // namespace
