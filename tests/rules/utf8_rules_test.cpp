// Rules in UTF-8 mode: code points, sets of them and properties, through the compiler's tables,
// against the tests' own UTF-8 and the reference matcher.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../unicode/utf8_forms.hpp"
#include "random_rule_list.hpp"
#include "reference_matcher.hpp"
#include "table_walk.hpp"
#include "tablescan/rules.hpp"

namespace {

using tablescan::rules::compile;
using tablescan::rules::compiled_tables;
using tablescan::rules::encoding;
using tablescan::rules::route;
namespace m = tablescan::rules::message;

compiled_tables utf8_tables(std::span<const std::string_view> patterns)
{
    const auto r = compile(patterns, route::run_time, encoding::utf8);
    EXPECT_TRUE(r.ok()) << tablescan::rules::describe(r.error);
    return r.tables;
}

std::vector<rules_test::token> one_token(std::size_t length, int rule = 1)
{
    return {{length, rule}};
}

TEST(utf8_rules, read_characters_escapes_sets_and_properties)
{
    struct match_case {
        std::string_view pattern;
        std::string_view matched;    // must be one token of rule 1
        std::string_view not_whole;  // must not be
    };
    const match_case cases[] = {
        {"[à-ÿ]+", "àéÿ", "àé\xc3"},
        {"[à-ÿ]+", "àéÿ", "àß"},
        {"é+", "ééé", "é\xa9"},  // a repetition takes the whole character
        {"\\u{E9}\\u{20ac}\\u{1D538}", "é€𝔸", "é€"},
        {"\"\\u{E9}x€\"", "éx€", "éx"},
        {"[\\u{7ff}-\\u{800}]+", "\u07ff\u0800", "\u0801"},
        {"[\\u{FFFF}-\\u{10FFFF}]+", "\uffff\U00010000\U0010ffff", "\ufffe"},
        {"[^a]", "\U0010ffff", "a"},
        {"[^a]+", "\n€", "\xed\xa0\x80"},  // a negated set takes newlines, not surrogates
        {".+", "aé€𝔸", "a\n"},
        {".", "\u0800", "\xe0\x80\x80"},  // no overlong form
        {"\\p{Lu}\\p{Ll}+", "Ωmega", "ωmega"},
        {"\\P{L}+", "1 +€", "1a"},
        {"[\\p{Nd}\\p{Zs}]+", "٣ 3\u3000", "3a"},
        {"[[:alpha:]é]+", "aéZ", "aÿ"},
        {"[^\\P{Nd}]+", "٣3", "3a"},
        {"\\p{XID_Start}\\p{XID_Continue}*", "ğüzel_2", "2ğ"},
        {"\\p{White_Space}+", " \u2028\u00a0", "x"},
        // Names compared as Unicode compares them, and categories named with gc=.
        {"\\p{uppercase letter}\\p{Is_Lowercase-Letter}", "Ωm", "ΩΩ"},
        {"[\\p{gc=Nd}\\p{General_Category = Zs}\\p{xid-start}]+", "٣ a", "3-"},
        {"\\xff", "\xff", "ÿ"},                        // outside a set \x stays a byte
        {"[\\x80-\\xbf\\xf8]+", "\x80\xbf\xf8", "é"},  // a set of such bytes is a byte set
        {"[^\\x80-\\xff]+", "a\n", "é"},
    };
    for (const auto &c : cases) {
        const std::array<std::string_view, 1> patterns{c.pattern};
        const compiled_tables t = utf8_tables(patterns);
        EXPECT_EQ(rules_test::tokenize(t, c.matched), one_token(c.matched.size())) << c.pattern;
        EXPECT_NE(rules_test::tokenize(t, c.not_whole), one_token(c.not_whole.size())) << c.pattern;
    }
}

TEST(utf8_rules, report_faults_with_rule_and_offset)
{
    struct fault_case {
        std::string_view pattern;
        int offset;
        const char *message;
    };
    const fault_case cases[] = {
        {"a\\u", 2, m::bad_code_point_escape},
        {"\\u41", 1, m::bad_code_point_escape},
        {"\\u{}", 1, m::bad_code_point_escape},
        {"\\u{1234567}", 1, m::bad_code_point_escape},
        {"\\u{41", 1, m::bad_code_point_escape},
        {"\\u{110000}", 1, m::code_point_too_large},
        {"[\\u{D800}]", 2, m::surrogate},
        {"\"a\\u{DFFF}\"", 3, m::surrogate},
        {"\\p", 1, m::bad_property_escape},
        {"\\p{L", 1, m::bad_property_escape},
        {"\\p{Letters}", 1, m::unknown_property},
        {"[a\\P{Lx}]", 3, m::unknown_property},
        {"\\p{gc=White_Space}", 1, m::unknown_property},
        {"\\p{Script=Latin}", 1, m::unknown_property},
        {"a\xc3", 2, m::invalid_utf8},
        {"[\xc0\x80]", 2, m::invalid_utf8},
        {"\"\xed\xa0\x80\"", 2, m::invalid_utf8},
        {"[a\\xe9]", 1, m::bytes_and_code_points},
        {"[\\xe9\\p{L}]", 1, m::bytes_and_code_points},
        {"[a-\\351]", 2, m::bytes_and_code_points},
        {"[\\p{L}-z]", 7, m::range_of_property},
        {"[a-\\p{L}]", 4, m::range_of_property},
        {"[é-a]", 2, m::reversed_range},
        {"[^\\u{0}-\\u{10FFFF}]", 1, m::empty_code_point_set},
        {"\\p{Cs}", 1, m::empty_code_point_set},
        {"[\\u{D7FF}-\\u{E000}]+|[\\u{E000}-\\u{FFFF}]", 0, nullptr},
    };
    for (const auto &c : cases) {
        const std::array<std::string_view, 1> patterns{c.pattern};
        const auto r = compile(patterns, route::run_time, encoding::utf8);
        if (c.message == nullptr) {
            EXPECT_TRUE(r.ok()) << c.pattern << ": " << tablescan::rules::describe(r.error);
            continue;
        }
        EXPECT_EQ(r.error.rule, 1) << c.pattern;
        EXPECT_EQ(r.error.offset, c.offset) << c.pattern;
        EXPECT_STREQ(r.error.message, c.message) << c.pattern;
    }
}

// Without the mode, the new forms are faults of byte mode's escapes, and bytes are bytes.
TEST(utf8_rules, byte_mode_reads_bytes_as_before)
{
    const std::array<std::pair<std::string_view, const char *>, 3> cases = {{
        {"\\u{41}", m::code_point_escape},
        {"\\p{L}", m::property_escape},
        {"[\\P{L}]", m::property_escape},
    }};
    for (const auto &[p, message] : cases) {
        const std::array<std::string_view, 1> patterns{p};
        const auto r = compile(patterns);
        EXPECT_STREQ(r.error.message, message) << p;
    }
    const std::array<std::string_view, 2> letters{"[à-ÿ]", "é"};
    const std::array<std::string_view, 2> bytes{"[\\xc3\\xa0-\\xc3\\xbf]", "\\xc3\\xa9"};
    EXPECT_EQ(compile(letters).tables, compile(bytes).tables);
}

// Invalid UTF-8 is never a character: it is left to the catch-all rule, a byte at a time, or to
// a rule written for such bytes.
TEST(utf8_rules, leave_invalid_sequences_to_the_catch_all_rule_or_a_byte_rule)
{
    const std::array<std::string_view, 3> patterns{"\\p{L}+", "[^a]", ".+"};
    const compiled_tables t = utf8_tables(patterns);
    const std::array<std::string_view, 4> with_byte_rule{"\\p{L}+", "[^a]", ".+", "[\\x80-\\xff]"};
    const compiled_tables b = utf8_tables(with_byte_rule);
    const std::string_view invalid[] = {
        "\x80",
        "\xbf",
        "\xc3",
        "\xc0\x80",
        "\xc1\xbf",
        "\xe0\x80\x80",
        "\xe0\x9f\xbf",
        "\xed\xa0\x80",
        "\xed\xbf\xbf",
        "\xf0\x8f\xbf\xbf",
        "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80",
        "\xf8\x88\x80\x80\x80",
        "\xff",
        "\xe2\x82",
    };
    for (const std::string_view s : invalid) {
        const std::vector<rules_test::token> bytes(s.size(), {1, 4});
        EXPECT_EQ(rules_test::tokenize(t, s), bytes) << testing::PrintToString(std::string(s));
        EXPECT_EQ(rules_test::tokenize(b, s), bytes) << testing::PrintToString(std::string(s));
    }
    EXPECT_EQ(rules_test::tokenize(b, "€"), one_token(3, 2));  // not three bytes of rule 4
    // A truncated sequence before a character leaves the character whole.
    const std::vector<rules_test::token> split{{1, 4}, {2, 1}};
    EXPECT_EQ(rules_test::tokenize(t, "\xe2é"), split);
}

struct utf8_rules {
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 4> patterns = {"[à-ÿ]+", "\\u{20AC}", "[^ \\n]",
                                                                 "\\n"};
};

TEST(utf8_rules, both_routes_give_the_same_tables)
{
    using tables = tablescan::rule_tables<utf8_rules>;
    static_assert(tablescan::verify_table_set<tables>());
    EXPECT_EQ(rules_test::tables_of<tables>(), utf8_tables(utf8_rules::patterns));
    EXPECT_EQ(rules_test::tokenize(rules_test::tables_of<tables>(), "éß€x\n"),
              (std::vector<rules_test::token>{{2, 1}, {2, 3}, {3, 2}, {1, 3}, {1, 4}}));
}

// Named rules and a definition on the compile-time route, read in UTF-8 mode: a character of
// two bytes is one match of "." and of the definition's set.
struct named_utf8_rules {
    static constexpr bool utf8 = true;
    static constexpr std::array<tablescan::rules::definition, 1> definitions = {
        {{"accented", "[à-ÿ]"}}};
    static constexpr std::array<tablescan::named_rule, 3> rules = {
        {{"word", "{accented}+"}, {"euro", "\\u{20AC}"}, {"other", "."}}};
};

TEST(utf8_rules, named_rules_and_definitions_in_utf8_mode_at_compile_time)
{
    using tables = tablescan::rule_tables<named_utf8_rules>;
    static_assert(tables::rule("word") == 1 && tables::rule("other") == 3);
    EXPECT_EQ(rules_test::tokenize(rules_test::tables_of<tables>(), "éü€x"),
              (std::vector<rules_test::token>{{4, 1}, {3, 2}, {1, 3}}));
}

TEST(utf8_rules, random_rule_lists_tokenize_as_the_reference_matcher_does)
{
    int compared = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        rules_test::pattern_source source(seed);
        const rules_test::random_rule_list list =
            rules_test::make_rule_list(source, {.utf8 = true, .most_rules = 3});
        const auto &rules = list.rules;
        const auto &texts = list.texts;
        const std::vector<std::string_view> patterns = list.patterns();
        const auto r = compile(patterns, route::run_time, encoding::utf8);
        if (!r.ok()) {
            const bool empty =
                rules_test::matches_empty(*rules[static_cast<std::size_t>(r.error.rule) - 1]);
            // Texts compared: unoptimised builds may keep a literal's copies apart.
            const std::string_view why = r.error.message;
            EXPECT_TRUE(why == m::never_wins || (why == m::matches_empty && empty))
                << texts[static_cast<std::size_t>(r.error.rule) - 1] << ": "
                << tablescan::rules::describe(r.error);
            continue;
        }
        for (int n = 0; n < 8; ++n) {
            const std::string input = source.utf8_input(1 + source.pick(10));
            const auto expected = rules_test::reference_tokens(rules, input);
            std::vector<rules_test::reference_token> got;
            for (const auto &t : rules_test::tokenize(r.tables, input)) {
                got.push_back({t.length, t.rule});
            }
            ASSERT_EQ(got, expected) << "seed " << seed << ": " << texts[0];
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

// The form of c in length bytes: its UTF-8 sequence when length is its shortest, an overlong
// form when longer.
std::string form_in_length(char32_t c, std::size_t length)
{
    if (length == 1) {
        return std::string(1, static_cast<char>(c));
    }
    std::string s(length, '\0');
    for (std::size_t i = length; i-- > 1;) {
        s[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    s[0] = static_cast<char>((0xF00u >> length) | c);
    return s;
}

// The first token of text, as tokenize gives it, without the others.
rules_test::token first_token(const compiled_tables &t, std::string_view text)
{
    int s = 1;
    rules_test::token best{0, 0};
    for (std::size_t i = 0; i < text.size();) {
        s = rules_test::step(t, s, rules_test::class_of(t, static_cast<unsigned char>(text[i])));
        ++i;
        if (rules_test::first_action(t, s) != 0) {
            best = {i, rules_test::first_action(t, s)};
        }
        if (rules_test::stops(t, s)) {
            break;
        }
    }
    return best;
}

// An identifier tokenizer on the XID properties, held to the generated sets on every code point
// in every length of form: the shortest form is an identifier start, or continues one, exactly
// when the property holds, and no overlong form or surrogate is either.
TEST(utf8_rules, xid_identifiers_on_every_code_point_in_every_length)
{
    const std::array<std::string_view, 1> patterns{"\\p{XID_Start}\\p{XID_Continue}*"};
    const compiled_tables t = utf8_tables(patterns);
    const auto start = tablescan::rules::code_point_set(
        tablescan::rules::detail::find_property("XID_Start")->ranges);
    const auto cont = tablescan::rules::code_point_set(
        tablescan::rules::detail::find_property("XID_Continue")->ranges);
    const std::size_t bits_in_length[] = {0, 7, 11, 16, 21};
    int wrong = 0;
    std::size_t forms = 0;
    for (char32_t c = 0; c <= tablescan::rules::max_code_point && wrong < 10; ++c) {
        const bool scalar = c < 0xD800 || c > 0xDFFF;
        for (std::size_t length = 1; length <= 4; ++length) {
            if (c >> bits_in_length[length] != 0) {
                continue;
            }
            const bool shortest = length == 1 || c >> bits_in_length[length - 1] != 0;
            const std::string form = form_in_length(c, length);
            const std::string after_a = "a" + form;
            const bool starts = first_token(t, form) == rules_test::token{length, 1};
            const bool continues = first_token(t, after_a) == rules_test::token{length + 1, 1};
            if (starts != (shortest && scalar && start.contains(c)) ||
                continues != (shortest && scalar && cont.contains(c))) {
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in " << length
                              << " bytes";
                ++wrong;
            }
            ++forms;
        }
    }
    EXPECT_EQ(forms, 0x110000u + 0x10000u + 0x800u + 0x80u);
}

}  // namespace
