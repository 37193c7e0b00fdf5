// Walking a table set held as data, the way the token loop walks one: for the tests' own
// tokenizer and the product walk of two table sets.
#ifndef TESTS_RULES_TABLE_WALK_HPP
#define TESTS_RULES_TABLE_WALK_HPP

#include <cstddef>
#include <cstdint>
#include <string>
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

// The first property of the format that t breaks, or nothing: the checks verify_table_set makes at
// compile time, for tables built at run time.
inline std::string broken_property(const tablescan::rules::compiled_tables &t)
{
    const auto n = static_cast<int>(t.yy_nxt.size());
    if (t.jam_state != t.last_state + 1 || t.template_threshold != t.last_state + 2 ||
        t.yy_ec.size() != 256 || t.yy_ec[0] != 0 || t.yy_chk.size() != t.yy_nxt.size() ||
        t.yy_accept.size() != static_cast<std::size_t>(t.jam_state) + 2 ||
        t.yy_rule_can_match_eol.size() != static_cast<std::size_t>(t.num_rules) + 1 ||
        t.num_classes > 256 || t.nul_class < 1 || t.nul_class >= t.num_classes) {
        return "lengths and parameters";
    }
    int highest_base = 0;
    for (const auto b : t.yy_base) {
        highest_base = b > highest_base ? b : highest_base;
    }
    if (n != highest_base + t.num_classes ||
        t.jam_base != t.yy_base[static_cast<std::size_t>(t.jam_state)]) {
        return "rows";
    }
    for (int c = 0; c < t.num_classes; ++c) {
        if (t.yy_chk[static_cast<std::size_t>(t.jam_base + c)] != t.jam_state) {
            return "the jam state owns every class";
        }
    }
    for (int s = 1; s <= t.jam_state; ++s) {
        // Chains end (at most jam_state steps) and lead to real states.
        for (int c = 0; c < t.num_classes; ++c) {
            int state = s;
            int cls = c;
            int steps = 0;
            for (;; ++steps) {
                const int i = t.yy_base[static_cast<std::size_t>(state)] + cls;
                if (i < 0 || i >= n || steps > t.jam_state) {
                    return "a chain leaves the rows or does not end";
                }
                if (t.yy_chk[static_cast<std::size_t>(i)] == state) {
                    const int next = t.yy_nxt[static_cast<std::size_t>(i)];
                    if (next < 1 || next > t.jam_state) {
                        return "a transition leads outside the states";
                    }
                    break;
                }
                state = t.yy_def[static_cast<std::size_t>(state)];
                if (state >= t.template_threshold) {
                    cls = t.yy_meta[static_cast<std::size_t>(cls)];
                }
            }
        }
        const int lp = t.yy_accept[static_cast<std::size_t>(s)];
        const int end = t.yy_accept[static_cast<std::size_t>(s) + 1];
        for (int i = lp + 1; lp != 0 && i < end; ++i) {
            if (t.yy_acclist[static_cast<std::size_t>(i)] <=
                t.yy_acclist[static_cast<std::size_t>(i) - 1]) {
                return "accept lists increase";
            }
        }
    }
    const int eob = 2 * t.num_conditions + 1;
    if (first_action(t, eob) != t.num_rules + 1) {
        return "the end-of-buffer state";
    }
    for (int s = 1; s <= t.last_state; ++s) {
        if (s != eob && step(t, s, 0) != eob) {
            return "class 0 leads to the end-of-buffer state";
        }
        if (s != eob && first_action(t, s) == t.num_rules + 1) {
            return "one end-of-buffer state";
        }
        if (stops(t, s) && first_action(t, s) == 0) {
            return "a stopping state accepts";
        }
    }
    for (int c = 0; c < t.num_classes; ++c) {
        if (step(t, eob, c) != t.jam_state) {
            return "the end-of-buffer state leads to the jam state";
        }
        for (int start = 1; start < eob; ++start) {
            if (first_action(t, step(t, start, c)) == 0) {
                return "the start states lead to accepting states";
            }
        }
    }
    return "";
}

struct token {
    std::size_t length;
    int rule;
    friend bool operator==(const token &, const token &) = default;
};

// The tokens of text as the runtime's walk and fall-back make them, the input ending where text
// ends, in start condition `condition`: each token starts in the condition's first start state,
// or in its second where a line starts (at the start of the text or after a newline).
inline std::vector<token> tokenize(const tablescan::rules::compiled_tables &t,
                                   std::string_view text, int condition = 0)
{
    std::vector<token> out;
    std::size_t at = 0;
    while (at < text.size()) {
        int s = 1 + 2 * condition + (at == 0 || text[at - 1] == '\n' ? 1 : 0);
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
        // A rule with trailing context keeps its head: the match less the context's length, or
        // the head's length.
        if (rule >= 1 && static_cast<std::size_t>(rule) < t.yy_rule_trail.size()) {
            const int trail = t.yy_rule_trail[static_cast<std::size_t>(rule)];
            best = trail > 0 ? best - static_cast<std::size_t>(trail)
                             : (trail < 0 ? static_cast<std::size_t>(-trail) : best);
        }
        out.push_back({best, rule});
        at += best;
    }
    return out;
}

}  // namespace rules_test

#endif
