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
    const unsigned declared = source.pick(3);  // conditions besides the initial one
    std::vector<tablescan::rules::condition> conditions;
    for (unsigned c = 0; c < declared; ++c) {
        conditions.push_back({"c", source.pick(2) == 0});
    }
    std::vector<rules_test::pattern_ptr> rules;
    std::vector<std::string> texts;
    std::vector<std::uint64_t> active_in;
    rules_test::rule_context context;
    const unsigned count = 1 + source.pick(4);
    for (unsigned i = 0; i < count; ++i) {
        rules.push_back(utf8 ? source.make_utf8(3) : source.make(3));
        context.line_start.push_back(source.pick(4) == 0);
        texts.push_back((context.line_start.back() ? "^" : "") +
                        rules_test::text_of(*rules.back()));
        active_in.push_back(source.pick(2) == 0 ? 0 : source.pick(1u << (declared + 1)));
    }
    const std::vector<std::string_view> patterns(texts.begin(), texts.end());
    const auto r = tablescan::rules::compile(
        tablescan::rules::rule_set{patterns, {}, conditions, active_in, how});
    if (!r.ok()) {
        return;
    }
    const unsigned condition = source.pick(declared + 1);
    for (unsigned i = 0; i < count; ++i) {
        const bool inclusive = condition == 0 || !conditions[condition - 1].exclusive;
        context.active.push_back(active_in[i] == 0 ? inclusive
                                                   : ((active_in[i] >> condition) & 1) != 0);
    }
    const std::size_t length = 1 + source.pick(24);
    const std::string input = utf8 ? source.utf8_input(length) : source.input(length);
    const auto expected = rules_test::reference_tokens(rules, input, context);
    const auto got = rules_test::tokenize(r.tables, input, static_cast<int>(condition));
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].length == expected[i].length && got[i].rule == expected[i].rule;
    }
    if (!same) {
        std::fprintf(stderr, "tokens differ from the reference matcher for the rules:\n");
        for (const auto &t : texts) {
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
