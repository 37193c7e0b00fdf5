// Walking a table set held as data, the way the token loop walks one: for the tests' own
// tokenizer and the product walk of two table sets.
#ifndef TESTS_RULES_TABLE_WALK_HPP
#define TESTS_RULES_TABLE_WALK_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tablescan/rules/compile.hpp"

namespace rules_test {

// A table set's members copied out of a table_set type, so that hand-written and compiled sets
// are walked by the same code.
template <class T>
tablescan::rules::compiled_tables tables_of()
{
    tablescan::rules::compiled_tables t;
    t.num_rules = T::num_rules;
    t.num_classes = T::num_classes;
    t.last_state = T::last_state;
    t.jam_state = T::jam_state;
    t.jam_base = T::jam_base;
    t.template_threshold = T::template_threshold;
    t.nul_class = T::nul_class;
    t.yy_ec.assign(T::yy_ec.begin(), T::yy_ec.end());
    t.yy_meta.assign(T::yy_meta.begin(), T::yy_meta.end());
    t.yy_rule_can_match_eol.assign(T::yy_rule_can_match_eol.begin(),
                                   T::yy_rule_can_match_eol.end());
    t.yy_base.assign(T::yy_base.begin(), T::yy_base.end());
    t.yy_def.assign(T::yy_def.begin(), T::yy_def.end());
    t.yy_nxt.assign(T::yy_nxt.begin(), T::yy_nxt.end());
    t.yy_chk.assign(T::yy_chk.begin(), T::yy_chk.end());
    t.yy_accept.assign(T::yy_accept.begin(), T::yy_accept.end());
    t.yy_acclist.assign(T::yy_acclist.begin(), T::yy_acclist.end());
    return t;
}

// The transition step, default chains and meta classes included.
inline int step(const tablescan::rules::compiled_tables &t, int s, int c)
{
    for (;;) {
        const auto i = static_cast<std::size_t>(t.yy_base[static_cast<std::size_t>(s)] + c);
        if (t.yy_chk[i] == s) {
            return t.yy_nxt[i];
        }
        s = t.yy_def[static_cast<std::size_t>(s)];
        if (s >= t.template_threshold) {
            c = t.yy_meta[static_cast<std::size_t>(c)];
        }
    }
}

inline int first_action(const tablescan::rules::compiled_tables &t, int s)
{
    const int lp = t.yy_accept[static_cast<std::size_t>(s)];
    const int end = t.yy_accept[static_cast<std::size_t>(s) + 1];
    return lp != 0 && lp < end ? t.yy_acclist[static_cast<std::size_t>(lp)] : 0;
}

inline bool stops(const tablescan::rules::compiled_tables &t, int s)
{
    return t.yy_base[static_cast<std::size_t>(s)] == t.jam_base;
}

// The class a byte of the input has: a 0 byte inside the input takes the NUL class.
inline int class_of(const tablescan::rules::compiled_tables &t, unsigned char byte)
{
    return byte == 0 ? t.nul_class : t.yy_ec[byte];
}

struct token {
    std::size_t length;
    int rule;
    friend bool operator==(const token &, const token &) = default;
};

// The tokens of text as the runtime's walk and fall-back make them, the input ending where text
// ends.
inline std::vector<token> tokenize(const tablescan::rules::compiled_tables &t,
                                   std::string_view text)
{
    std::vector<token> out;
    std::size_t at = 0;
    while (at < text.size()) {
        int s = 1;
        std::size_t best = 0;
        int rule = 0;
        for (std::size_t i = at; i < text.size();) {
            s = step(t, s, class_of(t, static_cast<unsigned char>(text[i])));
            ++i;
            if (first_action(t, s) != 0) {
                best = i - at;
                rule = first_action(t, s);
            }
            if (stops(t, s)) {
                break;
            }
        }
        out.push_back({best, rule});
        at += best;
    }
    return out;
}

}  // namespace rules_test

#endif
