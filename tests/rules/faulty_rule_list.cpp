// A rule list built at compile time with the fault the macro names; the build must stop and
// show the fault's rule, offset and message in its first lines. INTACT and INTACT_NAMED build
// lists without one. The hostile sizes (HUGE_LITERAL and those after it) must stop with the
// compiler's own message too, not at a constexpr limit of depth or steps.
#include <array>
#include <cstddef>
#include <string_view>

#include "tablescan/rules.hpp"

namespace {

// head, then body count times, then tail, as one pattern.
template <std::size_t Count, std::size_t Body, std::size_t Head = 1, std::size_t Tail = 1>
struct repeated {
    std::array<char, Head - 1 + Count *(Body - 1) + Tail - 1> text{};

    constexpr repeated(const char (&head)[Head], const char (&body)[Body], const char (&tail)[Tail])
    {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 1 < Head; ++i) {
            text[n++] = head[i];
        }
        for (std::size_t c = 0; c < Count; ++c) {
            for (std::size_t i = 0; i + 1 < Body; ++i) {
                text[n++] = body[i];
            }
        }
        for (std::size_t i = 0; i + 1 < Tail; ++i) {
            text[n++] = tail[i];
        }
    }
    constexpr std::string_view view() const { return {text.data(), text.size()}; }
};

template <std::size_t Count, std::size_t Head, std::size_t Body, std::size_t Tail>
constexpr auto repeat_text(const char (&head)[Head], const char (&body)[Body],
                           const char (&tail)[Tail])
{
    return repeated<Count, Body, Head, Tail>(head, body, tail);
}

// Each as long as the budget of pattern bytes (700) allows, but the first.
#if defined(HUGE_LITERAL)
constexpr auto text = repeat_text<100000>("\"", "a", "\"");
#elif defined(LONG_LITERAL)
constexpr auto text = repeat_text<698>("\"", "a", "\"");
#elif defined(MANY_ALTERNATIVES)
constexpr auto text = repeat_text<349>("a", "|a", "");
#elif defined(STACKED_PLUS)
constexpr auto text = repeat_text<699>("a", "+", "");
#elif defined(STACKED_COUNTS_OVER_NOTHING)
constexpr auto text = repeat_text<139>("ba{0}", "{255}", "");
#elif defined(COUNTS_OVER_NOTHING)
constexpr auto text = repeat_text<63>("b", "(a{0}){255}", "");
#elif defined(GROUPS_32_DEEP)
constexpr auto text = repeat_text<32>("", "(a|b", "c))))))))))))))))))))))))))))))))");
#elif defined(DEEP_GROUPS)
constexpr auto text = repeat_text<33>("", "(", "a)))))))))))))))))))))))))))))))))");
#endif

struct faulty_rules {
#if defined(INTACT)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "[0-9]+"};
#elif defined(UNMATCHED_PAREN)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "(ab"};
#elif defined(NEVER_WINS)
    static constexpr std::array<std::string_view, 2> patterns = {"[a-z]+", "if"};
#elif defined(TOO_LARGE)
    static constexpr std::array<std::string_view, 1> patterns = {"(a|b)*a(a|b){8}"};
#elif defined(LONG_CHAIN)
    // Within the states, but a chain that minimising by rounds would take past the limits.
    static constexpr std::array<std::string_view, 1> patterns = {"a{170}"};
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
#else
    static constexpr std::array<std::string_view, 1> patterns = {text.view()};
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
