// The rule compiler: its diagnostics, the two routes, the programs' rule lists against their
// hand-written tables, and random rule lists against the reference matcher.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "c_rules.hpp"
#include "example_rules.hpp"
#include "moreecho/moreecho_tables.hpp"
#include "random_rule_list.hpp"
#include "reference_matcher.hpp"
#include "table_walk.hpp"
#include "tablescan/rules.hpp"
#include "tokentag/tokentag_tables.hpp"
#include "wordtally/wordtally_tables.hpp"

namespace {

using tablescan::rules::compile;
using tablescan::rules::compiled_tables;
using tablescan::rules::diagnostic;
using tablescan::rules::route;

using rules_test::config_rules;
using rules_test::json_rules;

using config_tables = tablescan::rule_tables<config_rules>;
using json_tables = tablescan::rule_tables<json_rules>;
// These run while the file is being compiled, so a set that breaks the table format stops the
// build before any test can run.
static_assert(tablescan::verify_table_set<config_tables>());
static_assert(tablescan::verify_table_set<json_tables>());

// The default route's tables for a pattern list. A failed compile is recorded against the running
// test, and the tables in the result are still returned, so the caller's own comparisons go ahead.
compiled_tables run_time_tables(std::span<const std::string_view> patterns)
{
    const auto r = compile(patterns);
    // EXPECT and not ASSERT: ASSERT_TRUE leaves with a bare return, which a function returning a
    // value cannot hold.
    EXPECT_TRUE(r.ok()) << tablescan::rules::describe(r.error);
    return r.tables;
}

// A diagnostic with its message as text. Messages are compared by their text, which no two of
// them share, not by the address of their literal, which differs between copies of it.
struct diagnostic_text {
    // Counts from 1. It is 0 where the fault lies in a named definition, or where there is no
    // fault.
    int rule = 0;
    // The character's place in the pattern, counted from 1. It is 0 for faults of a pattern as a
    // whole, such as one that matches empty text.
    int offset = 0;
    std::optional<std::string> message;  // none where there is no fault
    // For a rule that never wins, the number of the rule that beats it: with "[a-z]+" before "if",
    // the fault is at rule 2 and this is 1. Otherwise 0.
    int earlier_rule = 0;
    // Counts from 1 through the list of named definitions, and is 0 when the fault is in a rule.
    int definition = 0;

    friend bool operator==(const diagnostic_text &, const diagnostic_text &) = default;
    // GoogleTest prints the values of a failed EXPECT_EQ through this operator. Without it the
    // failure would show raw bytes instead of the fields.
    friend std::ostream &operator<<(std::ostream &out, const diagnostic_text &d)
    {
        return out << "{rule " << d.rule << ", offset " << d.offset << ", "
                   << (d.message ? '"' + *d.message + '"' : std::string("no message"))
                   << ", earlier rule " << d.earlier_rule << ", definition " << d.definition << "}";
    }
};

diagnostic_text as_text(const diagnostic &d)
{
    // The null test has to come first, because building a std::string from a null pointer is
    // undefined. The cast gives both branches of the conditional one type.
    return {d.rule, d.offset,
            d.message == nullptr ? std::nullopt : std::optional<std::string>(d.message),
            d.earlier_rule, d.definition};
}

// Whether a diagnostic's message is this one, by its text.
bool says(const diagnostic &d, const char *message)
{
    // A diagnostic without a fault has a null message, and a string_view must not be built from
    // one; the && keeps that from happening.
    return d.message != nullptr && std::string_view(d.message) == message;
}

TEST(rule_compiler, both_routes_give_the_same_tables)
{
    // tables_of copies the static members of the compile-time type into the same structure compile
    // returns, so one == covers both routes.
    EXPECT_EQ(rules_test::tables_of<config_tables>(), run_time_tables(config_rules::patterns));
    EXPECT_EQ(rules_test::tables_of<json_tables>(), run_time_tables(json_rules::patterns));
}

// Every fault kind, with the rule and offset it is reported at.
TEST(rule_compiler, reports_the_first_fault_with_rule_and_offset)
{
    namespace m = tablescan::rules::message;
    // One rule list and the diagnostic it must give. It holds a list rather than a single pattern
    // so that faults in a second or third rule can check the rule number.
    struct fault_case {
        std::vector<std::string_view> patterns;
        diagnostic expected;
    };
    // Expected values read as rule, offset, message, earlier rule. In "a||b" the empty alternative
    // is placed at the second bar, offset 3. "(a|" has two faults, and the open parenthesis at
    // offset 1 is the one reported. For "\\q" the message index is 26 + 16 = 42. The nested
    // parentheses fail at offset 33, so 32 levels are accepted. With "a", "b", "a|b" the third
    // rule is covered by the first two together, and the lower number, 1, is named.
    const fault_case cases[] = {
        {{"a", "b|"}, {2, 2, m::empty_alternative}},
        {{"(a|)"}, {1, 3, m::empty_alternative}},
        {{"a||b"}, {1, 3, m::empty_alternative}},
        {{"|b"}, {1, 1, m::empty_alternative}},
        {{"a(|b)"}, {1, 3, m::empty_alternative}},
        {{"a()"}, {1, 2, m::empty_group}},
        {{"\"\""}, {1, 1, m::empty_string}},
        {{""}, {1, 0, m::empty_pattern}},
        {{"ab)"}, {1, 3, m::unmatched_close_paren}},
        {{")"}, {1, 1, m::unmatched_close_paren}},
        {{"a]"}, {1, 2, m::unmatched_close_bracket}},
        {{"a}"}, {1, 2, m::unmatched_close_brace}},
        {{"x", "(ab"}, {2, 1, m::unmatched_open_paren}},
        {{"[ab"}, {1, 1, m::unmatched_open_bracket}},
        {{"\"ab"}, {1, 1, m::unterminated_string}},
        {{"*a"}, {1, 1, m::star_with_nothing_before}},
        {{"a|+"}, {1, 3, m::plus_with_nothing_before}},
        {{"a^"}, {1, 2, m::anchor_reserved}},
        {{"x", "^"}, {2, 0, m::empty_pattern}},
        {{"a$b"}, {1, 2, m::dollar_reserved}},
        {{"(a/b)"}, {1, 3, m::slash_reserved}},
        {{"a/b/c"}, {1, 4, m::slash_reserved}},
        {{"a/b$"}, {1, 4, m::dollar_reserved}},
        {{"a/"}, {1, 2, m::nothing_after_slash}},
        {{"/a"}, {1, 1, m::empty_head}},
        {{"$"}, {1, 1, m::empty_head}},
        {{"a*/b"}, {1, 3, m::empty_head}},
        {{"a+/b+"}, {1, 3, m::variable_trailing_context}},
        {{"{digit}+"}, {1, 1, m::unknown_definition}},
        {{"a{name}"}, {1, 2, m::unknown_definition}},
        {{"a{,2}"}, {1, 3, m::bad_count}},
        {{"(a|"}, {1, 1, m::unmatched_open_paren}},
        {{"a{2"}, {1, 2, m::unmatched_open_brace}},
        {{"a{256}"}, {1, 3, m::count_over_255}},
        {{"a{3,2}"}, {1, 2, m::counts_reversed}},
        {{"ab\\"}, {1, 3, m::trailing_backslash}},
        {{"\\q"}, {1, 1, m::unknown_escape_of[26 + 'q' - 'a']}},
        {{"a\\8"}, {1, 2, m::unknown_escape_of[52]}},
        {{"\\x4"}, {1, 1, m::bad_hex_escape}},
        {{"\\400"}, {1, 1, m::octal_over_255}},
        {{"[z-a]"}, {1, 2, m::reversed_range}},
        {{"[a-[:digit:]]"}, {1, 4, m::bad_range}},
        {{"[[:alfa:]]"}, {1, 2, m::unknown_class}},
        {{"[^\\0-\\377]"}, {1, 1, m::empty_set}},
        {{std::string_view(
             "((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))")},
         {1, 33, m::too_deep}},
        {{"a", "b*"}, {2, 0, tablescan::rules::message::matches_empty}},
        {{"a", "(x|y?)"}, {2, 0, tablescan::rules::message::matches_empty}},
        {{"[a-z]+", "if"}, {2, 0, tablescan::rules::message::never_wins, 1}},
        {{"a", "b", "a|b"}, {3, 0, tablescan::rules::message::never_wins, 1}},
        // A syntax fault in a later rule comes before a rule that never wins.
        {{"x", "x", "("}, {3, 1, m::unmatched_open_paren}},
    };
    for (const auto &c : cases) {
        const auto found = tablescan::rules::check(c.patterns);
        // Fatal, since the next statement dereferences found. The last pattern is printed because
        // it is the one at fault in the lists above.
        ASSERT_TRUE(found.has_value()) << c.patterns.back();
        EXPECT_EQ(as_text(*found), as_text(c.expected))
            << c.patterns.back() << ": " << tablescan::rules::describe(*found);
    }
}

// Forms that other pattern languages have: each refusal says what to write here, in its text.
TEST(rule_compiler, refusals_say_what_to_write)
{
    // One pattern, the place of its fault, and a piece of advice the message has to contain.
    struct refusal_case {
        std::string_view pattern;
        int offset;
        std::string_view says;  // must appear in the message
    };
    // The offset points at the start of the refused form: in "a\\d+" the backslash is character 2.
    // In "{a1-}" it points at the first character a name cannot have, the '-' at 4.
    const refusal_case cases[] = {
        {"a\\d+", 2, "write [0-9]"},
        {"\\D", 1, "write [^0-9]"},
        {"\\w+", 1, "write [A-Za-z0-9_]"},
        {"\\W", 1, "write [^A-Za-z0-9_]"},
        {"x\\s", 2, "write [[:space:]]"},
        {"\\S", 1, "write [^[:space:]]"},
        // Unicode forms in byte mode: the way to UTF-8 mode, for a rules file and a rule list.
        {"\\p{L}", 1, "put a line %utf8 before the rules"},
        {"[\\P{L}]", 2, "static constexpr bool utf8 = true;"},
        {"\"\\u{e9}\"", 2, "\\u{...} is read in UTF-8 mode only: put a line %utf8"},
        {"+1", 1, "write \\+ or \"+\""},
        {"a|*", 3, "write \\* or \"*\""},
        {"a|?", 3, "write \\? or \"?\""},
        {"{2}", 1, "write \\{ or \"{\""},
        {"[:alpha:]+", 1, "write [[:alpha:]]"},
        {"x[:digit:]", 2, "write [[:digit:]]"},
        {"\\q", 1, "unknown escape \\q"},
        {"\\Z", 1, "unknown escape \\Z"},
        {"\\9", 1, "unknown escape \\9"},
        {"(?x)ab", 1, "only (?i:...)"},
        {"a(?i)b", 2, "only (?i:...)"},
        {"(?s:a)", 1, "only (?i:...)"},
        {"{a1-}", 4, "letters, digits or '_'"},
        {"a{b", 2, "write {name}"},
    };
    for (const auto &c : cases) {
        // check takes a list of patterns, so the single pattern is wrapped in an array, and the
        // fault must then be in rule 1.
        const std::array<std::string_view, 1> patterns{c.pattern};
        const auto found = tablescan::rules::check(patterns);
        ASSERT_TRUE(found.has_value()) << c.pattern;
        EXPECT_EQ(found->rule, 1) << c.pattern;
        EXPECT_EQ(found->offset, c.offset)
            << c.pattern << ": " << tablescan::rules::describe(*found);
        // Searching for a part of the message leaves its remaining wording free to change without
        // breaking this test.
        EXPECT_NE(std::string_view(found->message).find(c.says), std::string_view::npos)
            << c.pattern << ": " << tablescan::rules::describe(*found);
    }
}

// Named definitions: used in rules and in later definitions, each fault placed in the
// definition or the rule it is in.
TEST(rule_compiler, named_definitions)
{
    namespace m = tablescan::rules::message;
    using tablescan::rules::definition;
    // The second definition uses the first, which is allowed because "digit" stands before
    // "number" in the list.
    const definition defs[] = {{"digit", "[0-9]"}, {"number", "{digit}+(\\.{digit}+)?"}};
    // Braces have two meanings in the second pattern: {digit} inserts a definition and {2} is a
    // count, so the rule takes an x and exactly two digits.
    const std::array<std::string_view, 2> patterns{"{number}", "x{digit}{2}"};
    const auto r = compile(patterns, defs);
    ASSERT_TRUE(r.ok()) << tablescan::rules::describe(r.error);
    // Length and rule of each token: "12.5" is 4 characters of rule 1, "x45" is 3 of rule 2, and
    // the "9" left over by the count of two is 1 of rule 1.
    const std::vector<rules_test::token> tokens{{4, 1}, {3, 2}, {1, 1}};
    EXPECT_EQ(rules_test::tokenize(r.tables, "12.5x459"), tokens);

    struct fault_case {
        std::vector<definition> definitions;
        std::string_view pattern;
        diagnostic expected;
    };
    // A fault inside a definition has rule 0 and the definition's number last: "x{a}" inside "a"
    // is a cycle at offset 2 of definition 1. A name given twice is blamed on the second one. "x?"
    // is a valid definition, so its empty match is charged to rule 1, which uses it. The "{a}+"
    // case expects a default diagnostic, meaning no fault.
    const fault_case cases[] = {
        {{{"a", "x{a}"}}, "{a}", {0, 2, m::definition_cycle, 0, 1}},
        {{{"a", "{b}"}, {"b", "x"}}, "{a}", {0, 1, m::definition_used_before, 0, 1}},
        {{{"a", "x"}}, "{b}", {1, 1, m::unknown_definition}},
        {{{"a", "x"}, {"a", "y"}}, "{a}", {0, 0, m::definition_twice, 0, 2}},
        {{{"9a", "x"}}, "x", {0, 0, m::bad_definition_name, 0, 1}},
        {{{"a", "x("}}, "{a}", {0, 2, m::unmatched_open_paren, 0, 1}},
        {{{"a", "x+"}}, "{a}+", {}},
        {{{"e", "x?"}}, "{e}", {1, 0, tablescan::rules::message::matches_empty}},
    };
    for (const auto &c : cases) {
        const std::array<std::string_view, 1> rule{c.pattern};
        // compile and not check, because one of the cases is valid: its error then has to equal a
        // default diagnostic, with no message.
        const auto got = compile(rule, c.definitions);
        EXPECT_EQ(as_text(got.error), as_text(c.expected))
            << c.pattern << ": " << tablescan::rules::describe(got.error);
    }

    // Definitions that use one another twice over grow no tree past the node limit.
    std::vector<std::string> texts{"ab"};
    std::vector<std::string> names{"d0"};
    // Every definition names the one before it twice, so the text doubles at each step: d1 is
    // "abab", and d23 would be 2^23 = 8,388,608 copies of "ab". The definitions themselves stay a
    // few characters long, so expansion has to be what hits the limit.
    for (int i = 1; i < 24; ++i) {
        names.push_back("d" + std::to_string(i));
        texts.push_back("{d" + std::to_string(i - 1) + "}{d" + std::to_string(i - 1) + "}");
    }
    // Filled after names and texts have stopped growing, since a push_back that reallocates would
    // move the strings and leave any view of them dangling.
    std::vector<definition> doubling;
    for (std::size_t i = 0; i < names.size(); ++i) {
        doubling.push_back({names[i], texts[i]});
    }
    const std::array<std::string_view, 1> huge{"{d23}"};
    EXPECT_STREQ(compile(huge, doubling).error.message, m::too_many_nodes);
    // The same input on the compile-time route is refused with that route's own message instead of
    // the node limit's.
    EXPECT_STREQ(compile(huge, doubling, route::compile_time).error.message,
                 tablescan::rules::message::too_large_for_compile_time);
}

// Escapes, sets and counts that are valid, by the strings they match.
TEST(rule_compiler, reads_escapes_sets_and_counts)
{
    // A pattern, a text it must take as a whole, and a text it must not take as a whole.
    struct match_case {
        std::string_view pattern;
        std::string_view matched;    // must be one token of rule 1
        std::string_view not_whole;  // must not be
    };
    using namespace std::string_view_literals;
    // The sv suffix is needed where a text contains a NUL: built from a plain pointer, the view
    // would end at that byte. In "\\1234\\0012", \123 is 'S' (octal 123 is 83), then come a plain
    // 4, \001 and a plain 2. In the last case ignoring case also widens what [^x] excludes, so 'X'
    // is refused as well.
    const match_case cases[] = {
        {"\\n\\t\\r\\f\\v\\a\\b", "\n\t\r\f\v\a\b", "\n\t\r"},
        {"\\0\\1\\12\\101", "\0\1\nA"sv, "\0\1\n"sv},
        {"\\1234\\0012", "S4\0012"sv, "S"},  // three octal digits at most
        {"\\x41\\xff", "A\xff", "A"},
        {"\\.\\ \\\"\\*", ". \"*", "."},
        {"a b", "a b", "ab"},
        {"\"a*\"+", "a*a*", "aa"},
        {"[]a]+", "]a]", "]b"},
        {"[-a]+", "-a-", "-b"},
        {"[a-]+", "a-", "b"},
        {"[^a]+", "\nb", "a"},
        {"[[:digit:][:upper:]]+", "9Z", "9z"},
        {"[[:xdigit:]]+", "09afAF", "g"},
        {"[[:space:]]+", " \t\n\v\f\r", "x"},
        {"[[:punct:]]+", "!/:@[`{~", "a"},
        {"a{3}", "aaa", "aa"},
        {"a{2,}", "aaaaa", "a"},
        {"a{1,2}b", "aab", "aaab"},
        {"(ab){0,2}c", "ababc", "abababc"},
        {"a*?b", "aab", "a"},
        {".+", "ab\x80", "a\nb"},
        {"ab|cd*", "cddd", "abd"},
        {"(?i)if", "iF", "i"},
        {"(?i)[a-c_]+", "aBc_C", "d"},
        {"x(?i:ab)c", "xAbc", "xabC"},
        {"(?i:a(b))c", "ABc", "abC"},
        {"(?i:\"k\"[^x])+", "kyKz", "kyKX"},
    };
    for (const auto &c : cases) {
        const std::array<std::string_view, 1> patterns{c.pattern};
        const auto r = compile(patterns);
        ASSERT_TRUE(r.ok()) << c.pattern << ": " << tablescan::rules::describe(r.error);
        // A single token covering the full length, so a match that falls short or is split into
        // several tokens fails.
        const std::vector<rules_test::token> whole{{c.matched.size(), 1}};
        EXPECT_EQ(rules_test::tokenize(r.tables, c.matched), whole) << c.pattern;
        const std::vector<rules_test::token> other{{c.not_whole.size(), 1}};
        // The whole token list is compared, so a partial match is fine: "ab|cd*" takes "ab" out of
        // "abd" and leaves the "d" for another token, which differs from one token of length 3.
        EXPECT_NE(rules_test::tokenize(r.tables, c.not_whole), other) << c.pattern;
    }
}

// The product walk of two table sets: from the pair of start states, every class of every
// byte, and the NUL class, leads both to states with the same first action and the same stop,
// and both into the jam state or neither.
void expect_equivalent(const compiled_tables &a, const compiled_tables &b)
{
    // Rule numbers are compared below, and they mean the same thing in both sets only if the
    // counts agree. A fatal failure here leaves this function, not the test that called it.
    ASSERT_EQ(a.num_rules, b.num_rules);
    EXPECT_EQ(a.yy_rule_can_match_eol, b.yy_rule_can_match_eol);
    // State 1 is where tokenize begins in condition 0 away from a line start. State numbers may
    // differ between the sets after that, so the walk follows pairs of states.
    std::set<std::pair<int, int>> seen{{1, 1}};
    std::vector<std::pair<int, int>> todo{{1, 1}};
    while (!todo.empty()) {
        const auto [sa, sb] = todo.back();
        todo.pop_back();
        // 257 inputs for 256 byte values, because byte 0 has two meanings. The test for 256 also
        // keeps that value from being used as an index into yy_ec.
        for (int byte = 0; byte <= 256; ++byte) {
            // 256 stands for a real NUL; 0 for the sentinel.
            const int ca = byte == 256 ? a.nul_class : a.yy_ec[static_cast<std::size_t>(byte)];
            const int cb = byte == 256 ? b.nul_class : b.yy_ec[static_cast<std::size_t>(byte)];
            // ta and tb are not compared with each other, since equivalent sets may number their
            // states differently. What the token loop can observe of them is compared instead.
            const int ta = rules_test::step(a, sa, ca);
            const int tb = rules_test::step(b, sb, cb);
            ASSERT_EQ(ta == a.jam_state, tb == b.jam_state) << sa << "/" << sb << " byte " << byte;
            ASSERT_EQ(rules_test::first_action(a, ta), rules_test::first_action(b, tb))
                << sa << "/" << sb << " byte " << byte;
            ASSERT_EQ(rules_test::stops(a, ta), rules_test::stops(b, tb))
                << sa << "/" << sb << " byte " << byte;
            // Testing a alone is enough, as the assertions above have shown that b agrees. The
            // token loop goes no further from a jam or stopping state, so such pairs are not
            // followed. insert reports true for a new pair alone, and as the number of pairs is
            // finite, the walk ends.
            if (ta != a.jam_state && !rules_test::stops(a, ta) && seen.insert({ta, tb}).second) {
                todo.push_back({ta, tb});
            }
        }
    }
}

TEST(rule_compiler, programs_rule_lists_equal_their_hand_written_tables)
{
    const std::array<std::string_view, 1> wordtally_rules{"[A-Za-z]+"};
    const std::array<std::string_view, 2> tokentag_rules{"[0-9]+", "[A-Za-z][A-Za-z0-9]*"};
    const std::array<std::string_view, 2> moreecho_rules{"mega-", "kludge"};
    const auto w = run_time_tables(wordtally_rules);
    const auto t = run_time_tables(tokentag_rules);
    const auto m = run_time_tables(moreecho_rules);
    expect_equivalent(w, rules_test::tables_of<wordtally::tables>());
    expect_equivalent(t, rules_test::tables_of<tokentag::tables>());
    expect_equivalent(m, rules_test::tables_of<moreecho::tables>());
    // Equivalence does not depend on the number of states, so the compiled set may be smaller than
    // the hand-written one, but must not be larger.
    EXPECT_LE(w.last_state, wordtally::tables::last_state);
    EXPECT_LE(t.last_state, tokentag::tables::last_state);
    EXPECT_LE(m.last_state, moreecho::tables::last_state);
}

// The product walk sees a difference the programs' lists do not have: the rules swapped.
void compare_swapped_tokentag_rules()
{
    // Both lists have two rules and neither can match a newline, so the checks before the walk
    // pass. The first difference comes at the byte '0', where the first action is rule 2 here and
    // rule 1 in the program's tables.
    const std::array<std::string_view, 2> swapped{"[A-Za-z][A-Za-z0-9]*", "[0-9]+"};
    expect_equivalent(run_time_tables(swapped), rules_test::tables_of<tokentag::tables>());
}

TEST(rule_compiler, product_walk_tells_different_rule_lists_apart)
{
    // This passes if the statement gives exactly one failure, a fatal one, whose text contains
    // "first_action". The macro's statement cannot use local variables, which is why the
    // comparison is a function without arguments.
    EXPECT_FATAL_FAILURE(compare_swapped_tokentag_rules(), "first_action");
}

TEST(rule_compiler, limits_name_the_way_out)
{
    // Within the format's limits at run time, over the compile-time budget.
    std::vector<std::string> words;
    // The closing x keeps a word from being the beginning of another: "kw1x" is not a prefix of
    // "kw12x".
    for (int i = 0; i < 40; ++i) {
        words.push_back("kw" + std::to_string(i) + "x");
    }
    // These are views into words, which must not change from here on.
    std::vector<std::string_view> patterns(words.begin(), words.end());
    EXPECT_TRUE(compile(patterns).ok());
    // The same 40 patterns that have just compiled, so the failure can come from nothing but the
    // route.
    const auto r = compile(patterns, route::compile_time);
    ASSERT_FALSE(r.ok());
    EXPECT_STREQ(r.error.message, tablescan::rules::message::too_large_for_compile_time);
    // The message must name the tool to use instead, so that a user who reaches the limit knows
    // how to go on.
    EXPECT_NE(std::string(r.error.message).find("tablescan-rules"), std::string::npos);

    // Pattern text too long to parse at compile time, though it makes one state.
    const std::string long_set = "[" + std::string(1300, 'a') + "]";
    const std::array<std::string_view, 1> long_pattern{long_set};
    EXPECT_TRUE(compile(long_pattern).ok());
    EXPECT_STREQ(compile(long_pattern, route::compile_time).error.message,
                 tablescan::rules::message::too_large_for_compile_time);
}

// A real language's rule list: hundreds of states, 16-bit state numbers, every property of the
// format, and the tokens of a line of C checked by hand.
TEST(rule_compiler, builds_a_c_tokenizer)
{
    const auto t = run_time_tables(rules_test::c_patterns);
    EXPECT_GT(t.last_state, 255);
    // An empty string means that no property is broken. Otherwise the text names the first one
    // that is, and shows in the failure.
    EXPECT_EQ(rules_test::broken_property(t), "");
    // Finds a rule's number by its pattern text, so the expected tokens do not depend on where a
    // rule stands in the list. The result counts from 1, and 0 means not found: a misspelt pattern
    // then shows up as a mismatch below.
    auto rule = [](std::string_view pattern) {
        for (std::size_t i = 0; i < rules_test::c_patterns.size(); ++i) {
            if (rules_test::c_patterns[i] == pattern) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    };
    const int identifier = rule("[A-Za-z_][A-Za-z0-9_]*");
    const int hex = rule("0[xX][0-9A-Fa-f]+([uU](l|L|ll|LL)?|(l|L|ll|LL)[uU]?)?");
    const int blanks = rule("[ \t\v\f\r]+");
    const std::string_view line = "int x=0x1fUL;/* a */p->q >>= 1.5e3f; s=L\"\\n\"//end\n";
    // Lengths are in characters of the line: "0x1fUL" is 6, "1.5e3f" is 6, and L"\n" is 5 because
    // the backslash and the n are two characters there. "int" fits the identifier rule at the same
    // length, and the lower-numbered rule wins. The "//end" comment stops before the newline,
    // which is a token of its own.
    const std::vector<rules_test::token> expected = {
        {3, rule("int")},
        {1, blanks},
        {1, identifier},
        {1, rule("=")},
        {6, hex},
        {1, rule(";")},
        {7, rule(R"("/*"([^*]|\*+[^*/])*\*+\/)")},
        {1, identifier},
        {2, rule("->")},
        {1, identifier},
        {1, blanks},
        {3, rule(">>=")},
        {1, blanks},
        {6, rule("([0-9]+\\.[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[fFlL]?")},
        {1, rule(";")},
        {1, blanks},
        {1, identifier},
        {1, rule("=")},
        {5, rule(rules_test::c_patterns[51])},
        {5, rule(R"(\/\/[^\n]*)")},
        {1, rule("\n")}};
    EXPECT_EQ(rules_test::tokenize(t, line), expected);
}

// Random rule lists against the reference matcher, through the tables' transition step.
// The reference matcher once stopped counting an unbounded repetition at an end that fewer
// copies than its minimum had reached: ((\0\0){2,}|\0){2,} took 3 of 4 NULs.
TEST(rule_compiler, nested_unbounded_repetitions_match_as_the_reference_matcher_does)
{
    using rules_test::pattern;
    // Puts a pattern node on the heap behind a shared pointer, the form in which nodes refer to
    // their operands.
    const auto make = [](pattern p) { return std::make_shared<pattern>(std::move(p)); };
    const auto pair = make({pattern::literal, std::string(2, '\0'), nullptr, nullptr});
    // The last two values are the least and greatest number of copies, with -1 for no upper bound:
    // this is (\0\0){2,}.
    const auto pairs = make({pattern::repeat, {}, pair, nullptr, 2, -1});
    const auto nul = make({pattern::byte, std::string(1, '\0'), nullptr, nullptr});
    const auto either = make({pattern::alternation, {}, pairs, nul});
    // The complete rule ((\0\0){2,}|\0){2,}, as a tree for the reference matcher.
    const std::vector<rules_test::pattern_ptr> rules{
        make({pattern::repeat, {}, either, nullptr, 2, -1})};
    // The compiler reads the same rule as text, written out from the tree, so the two sides cannot
    // differ by a typing mistake.
    const std::string text = rules_test::text_of(*rules[0]);
    const std::vector<std::string_view> patterns{text};
    const auto r = compile(patterns);
    ASSERT_TRUE(r.ok()) << tablescan::rules::describe(r.error);
    // All four NULs belong to one match: four copies of the single \0 satisfy the outer minimum of
    // two. The (\0\0){2,} branch needs all four for one copy, so it cannot reach that minimum by
    // itself.
    const std::string input(4, '\0');
    const std::vector<rules_test::reference_token> one_run{{4, 1}};
    EXPECT_EQ(rules_test::reference_tokens(rules, input), one_run);
    std::vector<rules_test::reference_token> got;
    // The two tokenizers return different token types, so the results are copied over before they
    // can be compared.
    for (const auto &t : rules_test::tokenize(r.tables, input)) {
        got.push_back({t.length, t.rule});
    }
    EXPECT_EQ(got, one_run);
}

TEST(rule_compiler, random_rule_lists_tokenize_as_the_reference_matcher_does)
{
    // Counts the comparisons made, so that the test cannot pass by skipping nearly all of its
    // lists.
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        // The rules and the inputs come from this one seeded source, so the seed in a failure
        // message is enough to repeat the case.
        rules_test::pattern_source source(seed);
        const rules_test::random_rule_list list = rules_test::make_rule_list(source, {});
        const auto &rules = list.rules;
        const auto &texts = list.texts;
        const std::vector<std::string_view> patterns = list.patterns();
        const auto r = compile(patterns);
        if (!r.ok()) {
            // The only faults such lists can have.
            const bool empty =
                rules_test::matches_empty(*rules[static_cast<std::size_t>(r.error.rule) - 1]);
            // A refusal for matching empty text has to be confirmed by the reference side. A rule
            // reported as never winning is accepted on the compiler's word.
            EXPECT_TRUE(says(r.error, tablescan::rules::message::never_wins) ||
                        (says(r.error, tablescan::rules::message::matches_empty) && empty))
                << texts[static_cast<std::size_t>(r.error.rule) - 1] << ": "
                << tablescan::rules::describe(r.error);
            continue;
        }
        for (int n = 0; n < 8; ++n) {
            const std::string input = source.input(1 + source.pick(12));
            const auto expected = rules_test::reference_tokens(rules, input);
            const auto got = rules_test::tokenize(r.tables, input);
            std::vector<rules_test::reference_token> as_reference;
            for (const auto &t : got) {
                as_reference.push_back({t.length, t.rule});
            }
            ASSERT_EQ(as_reference, expected) << "seed " << seed;
            ASSERT_EQ(rules_test::broken_property(r.tables), "") << "seed " << seed;
            ++compared;
        }
    }
    // A list that compiles adds 8 comparisons, so passing 1000 takes at least 126 of the 400
    // lists.
    EXPECT_GT(compared, 1000);
}

// Random rule lists with random start conditions, rules anchored to line starts and rules with
// trailing context, in every condition, against the reference matcher told which rules each
// condition has.
TEST(rule_compiler, random_conditions_line_starts_and_trailing_context_match_the_reference)
{
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        rules_test::pattern_source source(seed);
        const rules_test::random_rule_list list = rules_test::make_rule_list(
            source, {.conditions = true, .trailing_context = true, .line_start_one_in = 3});
        const auto &texts = list.texts;
        // The declared conditions do not include condition 0, which exists without being declared.
        // That is why the tables must report one more than this.
        const unsigned declared = static_cast<unsigned>(list.conditions.size());
        const std::vector<std::string_view> patterns = list.patterns();
        tablescan::rules::rule_set set{patterns, {}, list.conditions, list.active_in};
        const auto r = compile(set);
        if (!r.ok()) {
            // Trailing context adds a third possible refusal: a head that can match empty text.
            EXPECT_TRUE(says(r.error, tablescan::rules::message::never_wins) ||
                        says(r.error, tablescan::rules::message::matches_empty) ||
                        says(r.error, tablescan::rules::message::empty_head))
                << texts[static_cast<std::size_t>(r.error.rule) - 1] << ": "
                << tablescan::rules::describe(r.error);
            continue;
        }
        ASSERT_EQ(rules_test::broken_property(r.tables), "") << "seed " << seed;
        EXPECT_EQ(r.tables.num_conditions, static_cast<int>(declared) + 1);
        // The bound is inclusive: condition 0 and then the declared ones, numbered from 1.
        for (unsigned c = 0; c <= declared; ++c) {
            // The reference matcher has no tables to start from, so it is told through this
            // context which rules take part in condition c.
            const rules_test::rule_context context = list.context_in(c);
            for (int n = 0; n < 4; ++n) {
                const std::string input = source.input(1 + source.pick(12));
                const auto expected = rules_test::reference_tokens(list.rules, input, context);
                std::vector<rules_test::reference_token> got;
                // The condition picks the start states: tokenize begins at 1 + 2c, or one higher
                // at a line start, so condition 2 uses states 5 and 6.
                for (const auto &t : rules_test::tokenize(r.tables, input, static_cast<int>(c))) {
                    got.push_back({t.length, t.rule});
                }
                ASSERT_EQ(got, expected) << "seed " << seed << ", condition " << c;
                ++compared;
            }
        }
    }
    // Comparisons are counted per condition here, 4 inputs in each, and lists that were refused
    // add none.
    EXPECT_GT(compared, 1000);
}

}  // namespace
