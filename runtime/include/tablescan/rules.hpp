// Scanners from rules. tablescan::rules::compile (rules/compile.hpp) turns an ordered list of
// patterns into a table set at run time; tablescan::rule_tables<Rules> is the same table set as a
// type, built at compile time by the same code, for a Rules type with
//
//   static constexpr std::array<std::string_view, N> patterns = {...};
//   static constexpr bool utf8 = true;  // optional: the patterns in UTF-8 mode
//
// Rule i is patterns[i - 1]; rule N + 1 is the catch-all rule (any one byte). A fault in the
// patterns, or a list too large for the compile-time route, stops the build with the fault's
// rule, offset and message in the compiler's first lines.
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

namespace rules::detail {

// Not constexpr: a constant evaluation that reaches it fails, and the compiler shows the call
// with its arguments, the fault's rule, offset, message and earlier rule.
inline void rule_list_fault(int, int, const char *, int) {}

constexpr bool no_fault(diagnostic d)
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

constexpr fault_text text_of(diagnostic d)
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
    if (d.rule != 0) {
        put("rule ");
        put_number(d.rule);
        if (d.offset != 0) {
            put(", offset ");
            put_number(d.offset);
        }
        put(": ");
    }
    put(d.message);
    if (d.earlier_rule != 0) {
        put(" ");
        put_number(d.earlier_rule);
    }
    return f;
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
    const std::span<const std::string_view> patterns(Rules::patterns);
    compile_result r = compile(patterns, route::compile_time, encoding_of<Rules>());
    if (!r.ok()) {
        // The catch-all rule alone, so that nothing after the fault's message fails as well.
        r.tables = compile({}, route::run_time).tables;
    }
    return r;
}

struct table_shape {
    int num_rules, num_classes, last_state, jam_state, jam_base, template_threshold, nul_class;
    std::size_t base, nxt, accept, acclist;
};

template <class Rules>
struct compiled_shape {
    static constexpr auto outcome = [] {
        const compile_result r = compile_rules<Rules>();
        const compiled_tables &t = r.tables;
        return std::pair{r.error, table_shape{t.num_rules, t.num_classes, t.last_state, t.jam_state,
                                              t.jam_base, t.template_threshold, t.nul_class,
                                              t.yy_base.size(), t.yy_nxt.size(), t.yy_accept.size(),
                                              t.yy_acclist.size()}};
    }();
    // gcc shows the fault as the text of a template argument, clang as the arguments of a call.
    static constexpr bool shown = show_fault<text_of(outcome.first)>::value;
    static_assert(no_fault(outcome.first),
                  "the rule list has the fault shown in the call to no_fault above");
    static constexpr table_shape shape = shown ? outcome.second : outcome.second;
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
    return a;
}

}  // namespace rules::detail

// The table set of the rule list Rules::patterns, built at compile time.
template <class Rules>
struct rule_tables {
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
    static constexpr auto yy_ec = arrays.yy_ec;
    static constexpr auto yy_meta = arrays.yy_meta;
    static constexpr auto yy_rule_can_match_eol = arrays.yy_rule_can_match_eol;
    static constexpr auto yy_base = arrays.yy_base;
    static constexpr auto yy_def = arrays.yy_def;
    static constexpr auto yy_nxt = arrays.yy_nxt;
    static constexpr auto yy_chk = arrays.yy_chk;
    static constexpr auto yy_accept = arrays.yy_accept;
    static constexpr auto yy_acclist = arrays.yy_acclist;
};

}  // namespace tablescan

#endif
