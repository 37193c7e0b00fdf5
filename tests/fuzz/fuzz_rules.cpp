// The rule compiler at run time. The first byte chooses the mode:
// - even: the rest is pattern text, up to three patterns split at the byte 0xff. Any bytes must
//   give a diagnostic or tables, never a crash, and a diagnostic's offset lies in its pattern.
// - odd: the rest chooses random rule lists, start conditions, rules anchored to line starts and
//   an input as the unit tests do; the tables' tokens in each condition must be the reference
//   matcher's.
// Either is in UTF-8 mode when the first byte's second bit is set: the patterns read in UTF-8
// mode, and the random lists and inputs made of characters of every length and invalid bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "random_rule_list.hpp"
#include "reference_matcher.hpp"
#include "table_walk.hpp"
#include "tablescan/rules.hpp"

namespace {

void check_pattern_text(std::string_view data, tablescan::rules::encoding how)
{
    std::vector<std::string_view> patterns;
    while (patterns.size() < 3) {
        const std::size_t cut = data.find('\xff');
        patterns.push_back(data.substr(0, cut));
        if (cut == std::string_view::npos) {
            break;
        }
        data.remove_prefix(cut + 1);
    }
    const auto r = tablescan::rules::compile(patterns, tablescan::rules::route::run_time, how);
    if (!r.ok()) {
        const auto &e = r.error;
        const bool placed =
            e.rule == 0 ||
            (e.rule >= 1 && e.rule <= static_cast<int>(patterns.size()) && e.offset >= 0 &&
             static_cast<std::size_t>(e.offset) <=
                 patterns[static_cast<std::size_t>(e.rule) - 1].size());
        if (!placed) {
            std::fprintf(stderr, "diagnostic outside its pattern: %s\n",
                         tablescan::rules::describe(e).c_str());
            std::abort();
        }
        return;
    }
    // The walk over the patterns' own bytes must stay inside the tables.
    for (const auto p : patterns) {
        (void)rules_test::tokenize(r.tables, p);
    }
}

void check_against_reference(std::string_view data, tablescan::rules::encoding how)
{
    const bool utf8 = how == tablescan::rules::encoding::utf8;
    rules_test::pattern_source source(data);
    const rules_test::random_rule_list list = rules_test::make_rule_list(
        source, {.utf8 = utf8, .conditions = true, .line_start_one_in = 4});
    const std::vector<std::string_view> patterns = list.patterns();
    const auto r = tablescan::rules::compile(
        tablescan::rules::rule_set{patterns, {}, list.conditions, list.active_in, how});
    if (!r.ok()) {
        return;
    }
    const unsigned condition = source.pick(static_cast<unsigned>(list.conditions.size()) + 1);
    const rules_test::rule_context context = list.context_in(condition);
    const std::size_t length = 1 + source.pick(24);
    const std::string input = utf8 ? source.utf8_input(length) : source.input(length);
    const auto expected = rules_test::reference_tokens(list.rules, input, context);
    const auto got = rules_test::tokenize(r.tables, input, static_cast<int>(condition));
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].length == expected[i].length && got[i].rule == expected[i].rule;
    }
    if (!same) {
        std::fprintf(stderr, "tokens differ from the reference matcher for the rules:\n");
        for (const auto &t : list.texts) {
            std::fprintf(stderr, "  %s\n", t.c_str());
        }
        std::fprintf(stderr, "in condition %u, on the input (bytes in hex):", condition);
        for (const char c : input) {
            std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
        }
        std::fprintf(stderr, "\nreference tokens (length, rule):");
        for (const auto &t : expected) {
            std::fprintf(stderr, " (%d, %d)", static_cast<int>(t.length), t.rule);
        }
        std::fprintf(stderr, "\ncompiled tables' tokens:");
        for (const auto &t : got) {
            std::fprintf(stderr, " (%d, %d)", static_cast<int>(t.length), t.rule);
        }
        std::fprintf(stderr, "\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const auto how =
        (data[0] & 2) != 0 ? tablescan::rules::encoding::utf8 : tablescan::rules::encoding::bytes;
    if (data[0] % 2 == 0) {
        check_pattern_text(rest, how);
    } else {
        check_against_reference(rest, how);
    }
    return 0;
}
