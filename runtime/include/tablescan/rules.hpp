// Scanners from rules. tablescan::rules::compile (rules/compile.hpp) turns an ordered list of
// patterns into a table set at run time; tablescan::rule_tables<Rules> is the same table set as a
// type, built at compile time by the same code, for a Rules type with named rules
//
//   static constexpr std::array<tablescan::named_rule, N> rules = {{{"name", "pattern"}, ...}};
//
// (rule_tables<Rules>::rule("name") is then the rule's number, and a name not in the list does
// not compile), or with patterns alone
//
//   static constexpr std::array<std::string_view, N> patterns = {...};
//   static constexpr bool utf8 = true;  // optional: the patterns in UTF-8 mode
//
// and, either way, optionally named definitions used as {name}, and start conditions (a named
// rule's third member lists those it is active in; rule_tables<Rules>::condition("name") is a
// condition's number):
//
//   static constexpr std::array<tablescan::rules::definition, K> definitions = {{...}};
//   static constexpr std::array<tablescan::rules::condition, C> conditions = {{{"s", true}}};
//
// Rule i is the (i - 1)th entry; rule N + 1 is the catch-all rule (any one byte). A fault in the
// rules, or a list too large for the compile-time route, stops the build with the fault's rule
// (by name where it has one), offset and message in the compiler's first lines.
#ifndef TABLESCAN_RULES_HPP
#define TABLESCAN_RULES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "rules/compile.hpp"
#include "rules/diagnostic.hpp"
#include "table_set.hpp"

namespace tablescan {

// A rule of the compile-time route: its name, its pattern, and the start conditions it is active
// in: their names joined by ',', "*" for all, empty for no list.
struct named_rule {
    std::string_view name;
    std::string_view pattern;
    std::string_view conditions{};
};

namespace rules::detail {

template <class Rules>
concept has_named_rules = requires
{
    Rules::rules;
};
template <class Rules>
concept has_definitions = requires
{
    Rules::definitions;
};
template <class Rules>
concept has_conditions = requires
{
    Rules::conditions;
};

template <class Rules>
constexpr std::span<const condition> conditions_of()
{
    if constexpr (has_conditions<Rules>) {
        return Rules::conditions;
    } else {
        return {};
    }
}

// The number of the condition named name ("initial": 0), or -1.
template <class Rules>
constexpr int condition_number(std::string_view name)
{
    if (name == "initial") {
        return 0;
    }
    const auto declared = conditions_of<Rules>();
    for (std::size_t c = 0; c < declared.size(); ++c) {
        if (declared[c].name == name) {
            return static_cast<int>(c) + 1;
        }
    }
    return -1;
}

// The mask of the conditions a list of names gives (bit c for condition c), 0 for an empty one;
// ok false where a name is not declared.
template <class Rules>
constexpr std::uint64_t condition_mask(std::string_view list, bool &ok)
{
    if (list.empty()) {
        return 0;
    }
    const std::size_t count = conditions_of<Rules>().size() + 1;
    if (list == "*") {
        return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    }
    std::uint64_t mask = 0;
    for (;;) {
        const std::size_t comma = list.find(',');
        const int c = condition_number<Rules>(list.substr(0, comma));
        if (c < 0 || c >= 64) {
            ok = false;
            return 0;
        }
        mask |= std::uint64_t{1} << c;
        if (comma == std::string_view::npos) {
            return mask;
        }
        list.remove_prefix(comma + 1);
    }
}

template <class Rules>
constexpr std::size_t rule_count()
{
    if constexpr (has_named_rules<Rules>) {
        return Rules::rules.size();
    } else {
        return Rules::patterns.size();
    }
}

// The name of rule r (from 1), empty where the rules have none.
template <class Rules>
constexpr std::string_view rule_name(int r)
{
    if constexpr (has_named_rules<Rules>) {
        if (r >= 1 && static_cast<std::size_t>(r) <= Rules::rules.size()) {
            return Rules::rules[static_cast<std::size_t>(r) - 1].name;
        }
    }
    return {};
}

template <class Rules>
constexpr std::string_view definition_name(int d)
{
    if constexpr (has_definitions<Rules>) {
        if (d >= 1 && static_cast<std::size_t>(d) <= Rules::definitions.size()) {
            return Rules::definitions[static_cast<std::size_t>(d) - 1].name;
        }
    }
    return {};
}

// Not constexpr: rule_tables::rule of a name that no rule has reaches it, and fails.
inline void no_rule_of_that_name() {}

// Not constexpr: a constant evaluation that reaches it fails, and the compiler shows the call
// with its arguments, the fault's rule, offset, message and earlier rule.
inline void rule_list_fault(int, int, const char *, int) {}

// The names come first so that clang's note shows them: the rule's (or the definition's) and
// the earlier rule's, empty where there are none.
constexpr bool no_fault(const char *, diagnostic d, const char *)
{
    if (d.message != nullptr) {
        rule_list_fault(d.rule, d.offset, d.message, d.earlier_rule);
    }
    return d.message == nullptr;
}

// The fault as text in a template argument, which gcc prints as a string.
struct fault_text {
    char text[240]{};
};

constexpr fault_text text_of(diagnostic d, std::string_view name, std::string_view earlier_name,
                             std::string_view definition)
{
    fault_text f;
    if (d.message == nullptr) {
        return f;
    }
    std::size_t n = 0;
    auto put = [&](std::string_view s) {
        for (const char c : s) {
            if (n + 1 < sizeof f.text) {
                f.text[n++] = c;
            }
        }
    };
    auto put_number = [&](int v) {
        char digits[12]{};
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k > 0) {
            put(std::string_view(&digits[--k], 1));
        }
    };
    if (d.rule != 0 || d.definition != 0) {
        put(d.rule != 0 ? "rule " : "definition ");
        if (d.rule != 0 && !name.empty()) {
            put(name);
        } else if (d.rule == 0 && !definition.empty()) {
            put(definition);
        } else {
            put_number(d.rule != 0 ? d.rule : d.definition);
        }
        if (d.offset != 0) {
            put(", offset ");
            put_number(d.offset);
        }
        put(": ");
    }
    put(d.message);
    if (d.earlier_rule != 0) {
        put(" ");
        if (!earlier_name.empty()) {
            put(earlier_name);
        } else {
            put_number(d.earlier_rule);
        }
    }
    return f;
}

// The fault as a name that clang prints in the first lines of its report, in the template
// argument of fault_named (gcc prints the whole text there, see show_fault). A message this list
// does not name is another_fault: its text follows in the call to no_fault.
enum class fault_kind {
    none,
    matches_empty,
    never_wins,
    too_large_for_compile_time,
    too_many_positions,
    too_many_states,
    too_much_subset_work,
    too_many_classes,
    too_many_entries,
    empty_alternative,
    empty_pattern,
    empty_group,
    empty_string,
    unmatched_close_paren,
    unmatched_close_bracket,
    unmatched_close_brace,
    unmatched_open_paren,
    unmatched_open_bracket,
    unterminated_string,
    star_with_nothing_before,
    plus_with_nothing_before,
    question_with_nothing_before,
    brace_with_nothing_before,
    anchor_reserved,
    dollar_reserved,
    slash_reserved,
    unknown_definition,
    unmatched_definition_brace,
    definition_twice,
    definition_cycle,
    definition_used_before,
    bad_definition_name,
    trailing_context_in_definition,
    too_many_nodes,
    too_many_conditions,
    no_such_condition,
    rule_name_twice,
    variable_trailing_context,
    nothing_after_slash,
    empty_head,
    inline_flags,
    bad_count,
    count_over_255,
    counts_reversed,
    unmatched_open_brace,
    trailing_backslash,
    unknown_escape,
    bad_hex_escape,
    octal_over_255,
    reversed_range,
    bad_range,
    unknown_class,
    empty_set,
    too_deep,
    digit_escape,
    not_digit_escape,
    word_escape,
    not_word_escape,
    space_escape,
    not_space_escape,
    property_escape,
    bad_property_escape,
    unknown_property,
    range_of_property,
    bad_code_point_escape,
    code_point_too_large,
    surrogate,
    invalid_utf8,
    bytes_and_code_points,
    empty_code_point_set,
    another_fault,
};

constexpr fault_kind kind_of(const char *m)
{
    if (m == nullptr) {
        return fault_kind::none;
    }
    const std::pair<const char *, fault_kind> kinds[] = {
        {message::matches_empty, fault_kind::matches_empty},
        {message::never_wins, fault_kind::never_wins},
        {message::too_large_for_compile_time, fault_kind::too_large_for_compile_time},
        {message::too_many_positions, fault_kind::too_many_positions},
        {message::too_many_states, fault_kind::too_many_states},
        {message::too_much_subset_work, fault_kind::too_much_subset_work},
        {message::too_many_classes, fault_kind::too_many_classes},
        {message::too_many_entries, fault_kind::too_many_entries},
        {message::empty_alternative, fault_kind::empty_alternative},
        {message::empty_pattern, fault_kind::empty_pattern},
        {message::empty_group, fault_kind::empty_group},
        {message::empty_string, fault_kind::empty_string},
        {message::unmatched_close_paren, fault_kind::unmatched_close_paren},
        {message::unmatched_close_bracket, fault_kind::unmatched_close_bracket},
        {message::unmatched_close_brace, fault_kind::unmatched_close_brace},
        {message::unmatched_open_paren, fault_kind::unmatched_open_paren},
        {message::unmatched_open_bracket, fault_kind::unmatched_open_bracket},
        {message::unterminated_string, fault_kind::unterminated_string},
        {message::star_with_nothing_before, fault_kind::star_with_nothing_before},
        {message::plus_with_nothing_before, fault_kind::plus_with_nothing_before},
        {message::question_with_nothing_before, fault_kind::question_with_nothing_before},
        {message::brace_with_nothing_before, fault_kind::brace_with_nothing_before},
        {message::anchor_reserved, fault_kind::anchor_reserved},
        {message::dollar_reserved, fault_kind::dollar_reserved},
        {message::slash_reserved, fault_kind::slash_reserved},
        {message::unknown_definition, fault_kind::unknown_definition},
        {message::unmatched_definition_brace, fault_kind::unmatched_definition_brace},
        {message::definition_twice, fault_kind::definition_twice},
        {message::definition_cycle, fault_kind::definition_cycle},
        {message::definition_used_before, fault_kind::definition_used_before},
        {message::bad_definition_name, fault_kind::bad_definition_name},
        {message::trailing_context_in_definition, fault_kind::trailing_context_in_definition},
        {message::too_many_nodes, fault_kind::too_many_nodes},
        {message::too_many_conditions, fault_kind::too_many_conditions},
        {message::no_such_condition, fault_kind::no_such_condition},
        {message::rule_name_twice, fault_kind::rule_name_twice},
        {message::variable_trailing_context, fault_kind::variable_trailing_context},
        {message::nothing_after_slash, fault_kind::nothing_after_slash},
        {message::empty_head, fault_kind::empty_head},
        {message::inline_flags, fault_kind::inline_flags},
        {message::bad_count, fault_kind::bad_count},
        {message::count_over_255, fault_kind::count_over_255},
        {message::counts_reversed, fault_kind::counts_reversed},
        {message::unmatched_open_brace, fault_kind::unmatched_open_brace},
        {message::trailing_backslash, fault_kind::trailing_backslash},
        {message::unknown_escape, fault_kind::unknown_escape},
        {message::bad_hex_escape, fault_kind::bad_hex_escape},
        {message::octal_over_255, fault_kind::octal_over_255},
        {message::reversed_range, fault_kind::reversed_range},
        {message::bad_range, fault_kind::bad_range},
        {message::unknown_class, fault_kind::unknown_class},
        {message::empty_set, fault_kind::empty_set},
        {message::too_deep, fault_kind::too_deep},
        {message::digit_escape, fault_kind::digit_escape},
        {message::not_digit_escape, fault_kind::not_digit_escape},
        {message::word_escape, fault_kind::word_escape},
        {message::not_word_escape, fault_kind::not_word_escape},
        {message::space_escape, fault_kind::space_escape},
        {message::not_space_escape, fault_kind::not_space_escape},
        {message::property_escape, fault_kind::property_escape},
        {message::bad_property_escape, fault_kind::bad_property_escape},
        {message::unknown_property, fault_kind::unknown_property},
        {message::range_of_property, fault_kind::range_of_property},
        {message::bad_code_point_escape, fault_kind::bad_code_point_escape},
        {message::code_point_too_large, fault_kind::code_point_too_large},
        {message::surrogate, fault_kind::surrogate},
        {message::invalid_utf8, fault_kind::invalid_utf8},
        {message::bytes_and_code_points, fault_kind::bytes_and_code_points},
        {message::empty_code_point_set, fault_kind::empty_code_point_set},
    };
    // By text: clang does not take the addresses of two string literals as comparable.
    const std::string_view text(m);
    for (const auto &k : kinds) {
        if (std::string_view(k.first) == text) {
            return k.second;
        }
    }
    return fault_kind::another_fault;
}

// The name of the faulty rule (or definition) follows, one character an argument: clang shows
// a string only in notes after the whole instantiation chain, but characters in the first note.
template <int Rule, int Offset, fault_kind Kind, char... Name>
struct fault_named {
    static_assert(
        Kind == fault_kind::none,
        "the rule list has the fault named in the template argument: rule, offset, fault, name");
    static constexpr bool value = true;
};

template <int Rule, int Offset, fault_kind Kind, const std::string_view &Name, std::size_t... I>
constexpr bool check_fault_named(std::index_sequence<I...>)
{
    return fault_named<Rule, Offset, Kind, Name[I]...>::value;
}

template <fault_text F>
struct show_fault {
    static_assert(F.text[0] == 0, "the rule list has the fault shown in the template argument");
    static constexpr bool value = true;
};

// How Rules::patterns are read: in UTF-8 mode when Rules has "static constexpr bool utf8 = true;".
template <class Rules>
constexpr encoding encoding_of()
{
    if constexpr (requires { Rules::utf8; }) {
        return Rules::utf8 ? encoding::utf8 : encoding::bytes;
    } else {
        return encoding::bytes;
    }
}

template <class Rules>
constexpr compile_result compile_rules()
{
    std::array<std::string_view, rule_count<Rules>()> patterns{};
    compile_result r;
    if constexpr (has_named_rules<Rules>) {
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            patterns[i] = Rules::rules[i].pattern;
            for (std::size_t j = 0; j < i && r.ok(); ++j) {
                if (Rules::rules[j].name == Rules::rules[i].name) {
                    r.error = {static_cast<int>(i) + 1, 0, message::rule_name_twice, 0};
                }
            }
        }
    } else {
        patterns = Rules::patterns;
    }
    std::span<const definition> definitions;
    if constexpr (has_definitions<Rules>) {
        definitions = Rules::definitions;
    }
    std::array<std::uint64_t, rule_count<Rules>()> active{};
    if constexpr (has_named_rules<Rules>) {
        for (std::size_t i = 0; i < active.size() && r.ok(); ++i) {
            bool ok = true;
            active[i] = condition_mask<Rules>(Rules::rules[i].conditions, ok);
            if (!ok) {
                r.error = {static_cast<int>(i) + 1, 0, message::no_such_condition, 0};
            }
        }
    }
    if (r.ok()) {
        r = compile(
            rule_set{patterns, definitions, conditions_of<Rules>(), active, encoding_of<Rules>()},
            route::compile_time);
    }
    if (!r.ok()) {
        // The catch-all rule alone, so that nothing after the fault's message fails as well.
        r.tables = compile(rule_set{}, route::run_time).tables;
    }
    return r;
}

struct table_shape {
    int num_rules, num_classes, last_state, jam_state, jam_base, template_threshold, nul_class,
        num_conditions;
    bool line_starts;
    std::size_t base, nxt, accept, acclist, trail;
};

template <class Rules>
struct compiled_shape {
    static constexpr auto outcome = [] {
        const compile_result r = compile_rules<Rules>();
        const compiled_tables &t = r.tables;
        return std::pair{r.error, table_shape{t.num_rules, t.num_classes, t.last_state, t.jam_state,
                                              t.jam_base, t.template_threshold, t.nul_class,
                                              t.num_conditions, t.line_starts, t.yy_base.size(),
                                              t.yy_nxt.size(), t.yy_accept.size(),
                                              t.yy_acclist.size(), t.yy_rule_trail.size()}};
    }();
    static constexpr std::string_view name = rule_name<Rules>(outcome.first.rule);
    static constexpr std::string_view earlier = rule_name<Rules>(outcome.first.earlier_rule);
    static constexpr std::string_view definition = definition_name<Rules>(outcome.first.definition);
    static constexpr std::string_view faulty = name.empty() ? definition : name;
    // Both compilers name the fault in the first lines of their report here, in the template
    // arguments of fault_named: rule, offset, fault, and the rule's or definition's name.
    static_assert(
        check_fault_named<outcome.first.rule, outcome.first.offset, kind_of(outcome.first.message),
                          faulty>(std::make_index_sequence<faulty.size()>{}));
    // gcc shows the fault as the text of a template argument, clang as the arguments of a call;
    // the check of each compiler comes next, so that it stands in the first lines.
#if defined(__clang__)
    static_assert(no_fault(name.empty() ? definition.data() : name.data(), outcome.first,
                           earlier.data()),
                  "the rule list has the fault shown in the call to no_fault above");
    using shown = show_fault<text_of(outcome.first, name, earlier, definition)>;
#else
    using shown = show_fault<text_of(outcome.first, name, earlier, definition)>;
    static_assert(shown::value, "the rule list has the fault shown in the template argument");
    static_assert(no_fault(name.empty() ? definition.data() : name.data(), outcome.first,
                           earlier.data()),
                  "the rule list has the fault shown in the call to no_fault above");
#endif
    static constexpr table_shape shape = outcome.second;
};

template <class Rules>
struct compiled_arrays {
    static constexpr table_shape s = compiled_shape<Rules>::shape;
    std::array<std::int32_t, 256> yy_ec{};
    std::array<std::int32_t, static_cast<std::size_t>(s.num_classes)> yy_meta{};
    std::array<std::int32_t, static_cast<std::size_t>(s.num_rules) + 1> yy_rule_can_match_eol{};
    std::array<std::int16_t, s.base> yy_base{}, yy_def{};
    std::array<std::int16_t, s.nxt> yy_nxt{}, yy_chk{};
    std::array<std::int16_t, s.accept> yy_accept{};
    std::array<std::int16_t, s.acclist> yy_acclist{};
    std::array<std::int32_t, s.trail> yy_rule_trail{};
};

template <class To, class From>
constexpr void copy_into(To &to, const From &from)
{
    for (std::size_t i = 0; i < to.size(); ++i) {
        to[i] = from[i];
    }
}

template <class Rules>
constexpr compiled_arrays<Rules> fill_arrays()
{
    const compiled_tables t = compile_rules<Rules>().tables;
    compiled_arrays<Rules> a;
    copy_into(a.yy_ec, t.yy_ec);
    copy_into(a.yy_meta, t.yy_meta);
    copy_into(a.yy_rule_can_match_eol, t.yy_rule_can_match_eol);
    copy_into(a.yy_base, t.yy_base);
    copy_into(a.yy_def, t.yy_def);
    copy_into(a.yy_nxt, t.yy_nxt);
    copy_into(a.yy_chk, t.yy_chk);
    copy_into(a.yy_accept, t.yy_accept);
    copy_into(a.yy_acclist, t.yy_acclist);
    copy_into(a.yy_rule_trail, t.yy_rule_trail);
    return a;
}

}  // namespace rules::detail

// The table set of the rule list Rules::rules or Rules::patterns, built at compile time.
// The checks of compiled_shape, as a base, come before anything else is made of a faulty list.
template <class Rules>
struct rule_tables : private rules::detail::compiled_shape<Rules> {
  private:
    static constexpr rules::detail::table_shape shape = rules::detail::compiled_shape<Rules>::shape;
    static constexpr rules::detail::compiled_arrays<Rules> arrays =
        rules::detail::fill_arrays<Rules>();

  public:
    static constexpr int num_rules = shape.num_rules;
    static constexpr int num_classes = shape.num_classes;
    static constexpr int last_state = shape.last_state;
    static constexpr int jam_state = shape.jam_state;
    static constexpr int jam_base = shape.jam_base;
    static constexpr int template_threshold = shape.template_threshold;
    static constexpr int nul_class = shape.nul_class;
    static constexpr int num_conditions = shape.num_conditions;
    static constexpr bool line_starts = shape.line_starts;
    static constexpr auto yy_ec = arrays.yy_ec;
    static constexpr auto yy_meta = arrays.yy_meta;
    static constexpr auto yy_rule_can_match_eol = arrays.yy_rule_can_match_eol;
    static constexpr auto yy_base = arrays.yy_base;
    static constexpr auto yy_def = arrays.yy_def;
    static constexpr auto yy_nxt = arrays.yy_nxt;
    static constexpr auto yy_chk = arrays.yy_chk;
    static constexpr auto yy_accept = arrays.yy_accept;
    static constexpr auto yy_acclist = arrays.yy_acclist;
    // Empty where no rule has trailing context.
    static constexpr auto yy_rule_trail = arrays.yy_rule_trail;

    // The number of the start condition named name ("initial": 0); a name not declared does not
    // compile.
    static consteval int condition(std::string_view name)
    {
        const int c = rules::detail::condition_number<Rules>(name);
        if (c < 0) {
            rules::detail::no_rule_of_that_name();
        }
        return c;
    }

    // The number of the rule named name; a name not in the list does not compile.
    static consteval int rule(std::string_view name) requires rules::detail::has_named_rules<Rules>
    {
        for (std::size_t i = 0; i < Rules::rules.size(); ++i) {
            if (Rules::rules[i].name == name) {
                return static_cast<int>(i) + 1;
            }
        }
        rules::detail::no_rule_of_that_name();
        return 0;
    }
};

}  // namespace tablescan

#endif
