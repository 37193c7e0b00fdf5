// A rule list built at compile time with the fault the macro names; the build must stop and
// show the fault's rule, offset and message in its first lines. INTACT and INTACT_NAMED build
// lists without one.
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
#elif defined(INTACT_NAMED) || defined(UNKNOWN_RULE_NAME)
    static constexpr std::array<tablescan::rules::definition, 1> definitions = {{{"d", "[0-9]"}}};
    static constexpr std::array<tablescan::named_rule, 2> rules = {
        {{"word", "[a-z]+"}, {"number", "{d}+"}}};
#elif defined(NAMED_RULE_FAULT)
    static constexpr std::array<tablescan::named_rule, 2> rules = {
        {{"word", "[a-z]+"}, {"open_group", "x(ab"}}};
#elif defined(NAMED_NEVER_WINS)
    static constexpr std::array<tablescan::named_rule, 2> rules = {
        {{"identifier", "[a-z]+"}, {"kw_if", "if"}}};
#elif defined(DEFINITION_FAULT)
    static constexpr std::array<tablescan::rules::definition, 1> definitions = {
        {{"digit_set", "[0-9"}}};
    static constexpr std::array<tablescan::named_rule, 1> rules = {{{"number", "{digit_set}+"}}};
#elif defined(RULE_NAME_TWICE)
    static constexpr std::array<tablescan::named_rule, 2> rules = {
        {{"word", "[a-z]+"}, {"word", "[0-9]+"}}};
#endif
};

using faulty_tables = tablescan::rule_tables<faulty_rules>;
static_assert(tablescan::verify_table_set<faulty_tables>());

#if defined(INTACT_NAMED)
static_assert(faulty_tables::rule("word") == 1 && faulty_tables::rule("number") == 2);
#elif defined(UNKNOWN_RULE_NAME)
static_assert(faulty_tables::rule("numbre") == 2);
#endif

}  // namespace
