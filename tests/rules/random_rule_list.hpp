// Random rule lists for the tests of the rule compiler and its fuzzer: patterns from a
// pattern_source, written out as the compiler reads them, with the features asked for (start
// conditions, rules anchored to line starts, trailing context), and the reference matcher's
// reading of which rules each condition has.
#ifndef TESTS_RULES_RANDOM_RULE_LIST_HPP
#define TESTS_RULES_RANDOM_RULE_LIST_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reference_matcher.hpp"
#include "tablescan/rules.hpp"

namespace rules_test {

// What a random list may have besides plain rules. The source's choices are read in a fixed
// order, only for the features asked for, so that a seed gives the same list as long as these
// stay the same.
struct rule_list_features {
    bool utf8 = false;               // patterns over characters of every length, for UTF-8 mode
    bool conditions = false;         // up to two start conditions; some rules with a list of them
    bool trailing_context = false;   // some rules followed by '/' and a pattern, or by '$'
    unsigned line_start_one_in = 0;  // one rule in this many anchored by '^'; 0: none
    unsigned most_rules = 4;         // from one rule to this many
};

struct random_rule_list {
    std::vector<tablescan::rules::condition> conditions;  // besides the initial one
    std::vector<pattern_ptr> rules;
    std::vector<std::string> texts;  // each rule as written, '^', '/' and '$' included
    // By rule from 0: the mask of the conditions it is active in, 0 for a rule without a list
    // (empty when the list has no conditions).
    std::vector<std::uint64_t> active_in;
    std::vector<bool> line_start;       // by rule from 0
    std::vector<pattern_ptr> trailing;  // by rule from 0: the trailing context, or null

    std::vector<std::string_view> patterns() const { return {texts.begin(), texts.end()}; }

    // The rules that take part in a scan in condition c, as the reference matcher takes them: a
    // rule without a list in the initial and the inclusive conditions, one with a list in those
    // it names.
    rule_context context_in(unsigned c) const
    {
        rule_context context;
        context.line_start = line_start;
        context.trailing = trailing;
        for (const std::uint64_t mask : active_in) {
            const bool inclusive = c == 0 || !conditions[c - 1].exclusive;
            context.active.push_back(mask == 0 ? inclusive : ((mask >> c) & 1) != 0);
        }
        return context;
    }
};

// One rule or more with the features asked for, drawn from source.
inline random_rule_list make_rule_list(pattern_source &source, const rule_list_features &features)
{
    random_rule_list list;
    const unsigned declared = features.conditions ? source.pick(3) : 0;
    for (unsigned c = 0; c < declared; ++c) {
        list.conditions.push_back({"c", source.pick(2) == 0});
    }
    const unsigned count = 1 + source.pick(features.most_rules);
    for (unsigned i = 0; i < count; ++i) {
        // Trailing context of fixed length after any head (form 0), of any length after a head
        // of fixed length, an atom (1), a newline written as '$' (2), or none (3 to 5, and
        // always without the feature).
        const unsigned form = features.trailing_context ? source.pick(6) : 5;
        const int depth = features.trailing_context ? (form == 1 ? 0 : 2) : 3;
        const auto make = [&](int d) {
            return features.utf8 ? source.make_utf8(d) : source.make(d);
        };
        list.rules.push_back(make(depth));
        list.trailing.push_back(form == 0 ? make(0) : (form == 1 ? make(2) : nullptr));
        if (form == 2) {
            list.trailing.back() =
                std::make_shared<pattern>(pattern{pattern::byte, "\n", nullptr, nullptr});
        }
        list.line_start.push_back(features.line_start_one_in != 0 &&
                                  source.pick(features.line_start_one_in) == 0);
        list.texts.push_back(
            (list.line_start.back() ? "^" : "") + text_of(*list.rules.back()) +
            (form == 2 ? "$" : (list.trailing.back() ? "/" + text_of(*list.trailing.back()) : "")));
        if (features.conditions) {
            // No list, or a random set of the conditions.
            list.active_in.push_back(source.pick(2) == 0 ? 0 : source.pick(1u << (declared + 1)));
        }
    }
    return list;
}

}  // namespace rules_test

#endif
