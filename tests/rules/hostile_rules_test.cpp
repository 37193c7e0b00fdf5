// The rule compiler on hostile input: each list ends in a clear refusal or in tables, within the
// stack, time and memory the list's size warrants. The sizes are kept small enough for the suite
// to stay quick under ASan; tablescan-rules takes the full-size ones (docs/rules.md).
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tablescan/rules/compile.hpp"

namespace {

namespace tr = tablescan::rules;
namespace m = tablescan::rules::message;

std::string times(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// count one-byte rules, \x01 up.
std::vector<std::string> one_byte_rules(int count)
{
    std::vector<std::string> rules;
    for (int b = 1; b <= count; ++b) {
        static constexpr char hex[] = "0123456789abcdef";
        rules.push_back(std::string{'\\', 'x', hex[b >> 4], hex[b & 15]});
    }
    return rules;
}

// A literal of n bytes cycling over the byte values 1 to 200, escaped.
std::string wide_literal(int n)
{
    std::string text = "\"";
    for (int i = 0; i < n; ++i) {
        static constexpr char hex[] = "0123456789abcdef";
        const int b = 1 + i * 7 % 200;
        text += std::string{'\\', 'x', hex[b >> 4], hex[b & 15]};
    }
    return text + "\"";
}

struct hostile_case {
    const char *what;
    std::vector<std::string> patterns;
    const char *message;  // null: must compile
    int rule;             // the rule the fault names
};

TEST(hostile_rules, end_in_a_clear_refusal_or_in_tables)
{
    std::vector<std::string> classes_255 = one_byte_rules(255);
    classes_255[0] = "\\x00";  // 255 byte values of their own, and the rest
    std::vector<std::string> classes_254(classes_255.begin(), classes_255.end() - 1);
    std::vector<std::string> blowup = one_byte_rules(200);
    blowup.push_back("[\\x01-\\xc8]*\\x05[\\x01-\\xc8]{10}");
    const hostile_case cases[] = {
        {"a literal far past the positions",
         {"\"" + std::string(300000, 'a') + "\""},
         m::too_many_positions,
         0},
        {"a long literal over 200 byte values", {wide_literal(3000)}, nullptr, 0},
        {"a followed by 60000 +", {"a" + std::string(60000, '+')}, nullptr, 0},
        {"counts over nothing", {"b((((a{0}){255}){255}){255}){255}"}, nullptr, 0},
        {"counts over nothing alone", {"((a{0}){255}){255}"}, m::matches_empty, 1},
        {"a long chain of NUL bytes", {"\\x00{255}{16}"}, nullptr, 0},
        {"the longest counted chain", {"a{250}{80}"}, nullptr, 0},
        {"one position past the limit", {"a{250}{80}b"}, m::too_many_positions, 0},
        {"many alternatives", {"a" + times("|b", 5000)}, nullptr, 0},
        {"groups 32 deep", {times("(", 32) + "a" + times(")", 32)}, nullptr, 0},
        {"groups 33 deep", {times("(", 33) + "a" + times(")", 33)}, m::too_deep, 1},
        {"an automaton past the state limit", {"a", "[ab]*a[ab]{14}"}, m::too_many_states, 2},
        {"a subset blowup under 200 one-byte rules",
         std::vector<std::string>(blowup.begin(), blowup.end()), m::too_many_entries, 0},
        {"254 one-byte rules", classes_254, nullptr, 0},
        {"255 one-byte rules", classes_255, m::too_many_classes, 0},
    };
    for (const hostile_case &c : cases) {
        const std::vector<std::string_view> patterns(c.patterns.begin(), c.patterns.end());
        const tr::compile_result r = tr::compile(patterns);
        if (c.message == nullptr) {
            EXPECT_TRUE(r.ok()) << c.what << ": " << tr::describe(r.error);
        } else {
            EXPECT_STREQ(r.error.message, c.message) << c.what << ": " << tr::describe(r.error);
            EXPECT_EQ(r.error.rule, c.rule) << c.what;
        }
    }
}

// Lists the simplifier rewrites (stacked counts joined, counts over nothing dropped) or the
// positions pass lays out its own way (optional copies nested) beside lists that say the same
// in other words: the minimal automaton of a language is unique, so the tables must be equal.
TEST(hostile_rules, simplified_repetitions_match_what_they_stand_for)
{
    struct same_case {
        std::string_view pattern, same;
    };
    const same_case cases[] = {
        {"(a{1,3}){2,4}", "a{2,12}"},
        {"b(a{0,2}){3}", "ba{0,6}"},
        {"b(a+)*", "ba*"},
        {"(a+)+", "a+"},
        {"(a{3,}){2,3}", "a{6,}"},
        {"b(a{3,})?", "b|ba{3,}"},        // not joined: b, baaa... but not ba
        {"b(a{2}){0,2}", "b|baa|baaaa"},  // not joined: even counts only
        {"(a{2,3}){2}", "a{4,6}"},
        {"b(a{0}){255}", "b"},
        {"b(a+){0}", "b"},
        {"b(a{0})*", "b"},
        {"b(a{0,0}){2,}", "b"},
        {"b((((a{0}){255}){255}){255}){255}", "b"},
        {"(ab{0,3}){2}", "ab?b?b?ab?b?b?"},
        {"(a?b){1,3}", "a?b|a?ba?b|a?ba?ba?b"},
        {"(a?){2,3}b", "a?a?a?b"},
        {"x(a|bc){0,4}y", "x(a|bc)?(a|bc)?(a|bc)?(a|bc)?y"},
    };
    for (const same_case &c : cases) {
        const std::array<std::string_view, 2> one{c.pattern, "[a-z]"};
        const std::array<std::string_view, 2> other{c.same, "[a-z]"};
        const tr::compile_result a = tr::compile(one);
        const tr::compile_result b = tr::compile(other);
        ASSERT_TRUE(a.ok()) << c.pattern << ": " << tr::describe(a.error);
        ASSERT_TRUE(b.ok()) << c.same << ": " << tr::describe(b.error);
        EXPECT_EQ(a.tables, b.tables) << c.pattern << " against " << c.same;
    }
}

// Captures the products the subset construction starts from and makes.
struct capture {
    std::optional<tr::rule_list> *list;
    std::optional<tr::position_set> *positions;
    std::optional<tr::block_automaton> *dfa;
    void operator()(const tr::rule_list &l) const { *list = l; }
    void operator()(const tr::position_set &p) const { *positions = p; }
    void operator()(const tr::subset_result &s) const { *dfa = s.dfa; }
    template <class Product>
    void operator()(const Product &) const
    {
    }
};

bool same_automaton(const tr::block_automaton &a, const tr::block_automaton &b)
{
    return a.states == b.states && a.blocks == b.blocks && a.next == b.next && a.winner == b.winner;
}

// The speed-ups against the plain methods they replace, on the same lists: moves gathered as
// lists per block against sets per block, Hopcroft's refinement against Moore's. And in both
// refinements the start state kept a state of its own, which no transition enters: in
// "(xy)*[\x00-\xff]" the state after "xy" leads on as the start state does.
TEST(hostile_rules, speed_ups_give_what_the_plain_methods_give)
{
    const std::vector<std::vector<std::string_view>> lists = {
        {"(xy)*[\\x00-\\xff]"},
        {"if", "[a-z]+", "[0-9]+", "[ \\t\\n]+"},
        {"\\x00{255}{4}", "a{255}{4}"},
        {"(a|b)*a(a|b){6}"},
        {R"(\"([^\"\\\n]|\\.)*\")", "[A-Za-z_][A-Za-z0-9_]*", R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?)"},
        {"(ab|a)*c", "a*b", "(ba)+"},
    };
    bool merged = false;
    for (const auto &patterns : lists) {
        std::optional<tr::rule_list> list;
        std::optional<tr::position_set> positions;
        std::optional<tr::block_automaton> dfa;
        const tr::compile_result r =
            tr::compile(patterns, tr::route::run_time, capture{&list, &positions, &dfa});
        ASSERT_TRUE(r.ok()) << patterns[0] << ": " << tr::describe(r.error);
        ASSERT_TRUE(dfa.has_value());
        const tr::subset_result by_sets = tr::build_subsets(*positions, *list, tr::max_table_entry,
                                                            0, tr::move_gathering::block_sets);
        EXPECT_TRUE(same_automaton(by_sets.dfa, *dfa)) << patterns[0];
        const tr::minimal_automaton fast = tr::minimise(*dfa, tr::refinement::splitters);
        const tr::minimal_automaton plain = tr::minimise(*dfa, tr::refinement::rounds);
        EXPECT_TRUE(same_automaton(fast.dfa, plain.dfa)) << patterns[0];
        EXPECT_EQ(fast.column_of_block, plain.column_of_block) << patterns[0];
        merged = merged || fast.dfa.states < dfa->states;
        for (const int to : fast.dfa.next) {
            EXPECT_NE(to, 0) << patterns[0] << ": a transition leads back to the start state";
        }
    }
    EXPECT_TRUE(merged) << "no list had states to merge";
}

}  // namespace
