// The two routes from rules to tables give the same tables: the headers that the build step
// writes against the table sets that rule_tables compiles from the same patterns, and, for the
// C tokenizer, which is beyond the compile-time route, against compile() run here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "c_tokens.hpp"
#include "config_rules.hpp"
#include "config_tokens.hpp"
#include "json_tokens.hpp"
#include "rules_file.hpp"
#include "tablescan/rules.hpp"

namespace {

// The patterns behind json_tokens, spelled out again for the compile-time route. A pattern's
// position gives its rule number, so the opening brace is rule 1 and the run of blanks rule 12; a
// reordered or reworded pattern here can make the tables differ from the header's.
struct json_rules {
    static constexpr std::array<std::string_view, 12> patterns = {
        "\\{",
        "\\}",
        "\\[",
        "\\]",
        ":",
        ",",
        R"(\"([^\"\\\x00-\x1f]|\\[\"\\/bfnrt]|\\u[0-9A-Fa-f]{4})*\")",
        R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)",
        "\"true\"",
        "\"false\"",
        "\"null\"",
        "[ \\t\\r\\n]+",
    };
};

// Copies a table into a vector of long, so that two tables compare by length and by number even
// when their containers or element types differ.
template <class Array>
std::vector<long> values(const Array &a)
{
    return std::vector<long>(a.begin(), a.end());
}

// Every parameter and table of A and B, compared one by one so that a failure names the table.
template <class A, class B>
void expect_same_table_set()
{
    // These are EXPECT checks, so a difference does not end the comparison and one run reports
    // each table that differs. The rule constants are not compared here.
    EXPECT_EQ(A::num_rules, B::num_rules);
    EXPECT_EQ(A::num_classes, B::num_classes);
    EXPECT_EQ(A::last_state, B::last_state);
    EXPECT_EQ(A::jam_state, B::jam_state);
    EXPECT_EQ(A::jam_base, B::jam_base);
    EXPECT_EQ(A::template_threshold, B::template_threshold);
    EXPECT_EQ(A::nul_class, B::nul_class);
    EXPECT_EQ(values(A::yy_ec), values(B::yy_ec)) << "yy_ec";
    EXPECT_EQ(values(A::yy_meta), values(B::yy_meta)) << "yy_meta";
    EXPECT_EQ(values(A::yy_base), values(B::yy_base)) << "yy_base";
    EXPECT_EQ(values(A::yy_def), values(B::yy_def)) << "yy_def";
    EXPECT_EQ(values(A::yy_nxt), values(B::yy_nxt)) << "yy_nxt";
    EXPECT_EQ(values(A::yy_chk), values(B::yy_chk)) << "yy_chk";
    EXPECT_EQ(values(A::yy_accept), values(B::yy_accept)) << "yy_accept";
    EXPECT_EQ(values(A::yy_acclist), values(B::yy_acclist)) << "yy_acclist";
    EXPECT_EQ(values(A::yy_rule_can_match_eol), values(B::yy_rule_can_match_eol))
        << "yy_rule_can_match_eol";
}

TEST(same_tables, config_tokenizer)
{
    expect_same_table_set<config_tokens, tablescan::rule_tables<config_rules>>();
    // Table equality says nothing about which name stands for which rule, so two of the constants
    // are compared as well.
    EXPECT_EQ(config_tokens::string, config_tables::string);
    EXPECT_EQ(config_tokens::newline, config_tables::newline);
}

TEST(same_tables, json_tokenizer)
{
    expect_same_table_set<json_tokens, tablescan::rule_tables<json_rules>>();
}

TEST(same_tables, c_tokenizer_against_the_compiler_at_run_time)
{
    std::ifstream in(C_TOKENS_RULES);
    std::stringstream text;
    text << in.rdbuf();
    const auto read = rules_tool::read_rules(text.str(), "c_tokens");
    // Must end the test on failure: std::get below throws when read holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<rules_tool::rules_file>(read));
    const auto &file = std::get<rules_tool::rules_file>(read);
    // The vector holds views and copies no text, and file refers into read, so read has to stay
    // alive until compile has returned. The loop keeps the file's order, which numbers the rules.
    std::vector<std::string_view> patterns;
    for (const auto &r : file.rules) {
        patterns.push_back(r.pattern);
    }
    std::vector<tablescan::rules::definition> definitions;
    for (const auto &d : file.definitions) {
        definitions.push_back({d.name, d.pattern});
    }
    // The encoding below is fixed to UTF-8, so this ties it to the mode that the rules file itself
    // asks for.
    ASSERT_TRUE(file.utf8);
    const tablescan::rules::rule_set set{
        patterns, definitions, {}, {}, tablescan::rules::encoding::utf8};
    const auto result = tablescan::rules::compile(set, tablescan::rules::route::run_time);
    ASSERT_TRUE(result.ok()) << tablescan::rules::describe(result.error);
    const auto &t = result.tables;
    // The same list as in expect_same_table_set, written out because t is an object filled at run
    // time, while that template reads static members of two types. A table added to one list
    // belongs in the other too.
    EXPECT_EQ(c_tokens::num_rules, t.num_rules);
    EXPECT_EQ(c_tokens::num_classes, t.num_classes);
    EXPECT_EQ(c_tokens::last_state, t.last_state);
    EXPECT_EQ(c_tokens::jam_state, t.jam_state);
    EXPECT_EQ(c_tokens::jam_base, t.jam_base);
    EXPECT_EQ(c_tokens::template_threshold, t.template_threshold);
    EXPECT_EQ(c_tokens::nul_class, t.nul_class);
    EXPECT_EQ(values(c_tokens::yy_ec), values(t.yy_ec)) << "yy_ec";
    EXPECT_EQ(values(c_tokens::yy_meta), values(t.yy_meta)) << "yy_meta";
    EXPECT_EQ(values(c_tokens::yy_base), values(t.yy_base)) << "yy_base";
    EXPECT_EQ(values(c_tokens::yy_def), values(t.yy_def)) << "yy_def";
    EXPECT_EQ(values(c_tokens::yy_nxt), values(t.yy_nxt)) << "yy_nxt";
    EXPECT_EQ(values(c_tokens::yy_chk), values(t.yy_chk)) << "yy_chk";
    EXPECT_EQ(values(c_tokens::yy_accept), values(t.yy_accept)) << "yy_accept";
    EXPECT_EQ(values(c_tokens::yy_acclist), values(t.yy_acclist)) << "yy_acclist";
    EXPECT_EQ(values(c_tokens::yy_rule_can_match_eol), values(t.yy_rule_can_match_eol))
        << "yy_rule_can_match_eol";
    // The rule constants and names follow the file's order.
    EXPECT_EQ(c_tokens::kw_auto, 1);
    // Names are indexed by rule number itself, without subtracting one.
    EXPECT_STREQ(c_tokens::yy_rule_name[c_tokens::identifier], "identifier");
    EXPECT_STREQ(c_tokens::yy_rule_name[c_tokens::other_character], "other_character");
    // The count includes the catch-all rule, which follows the last rule of the file: with three
    // patterns it would be rule 4. A rule added after other_character makes this fail.
    EXPECT_EQ(c_tokens::other_character + 1, c_tokens::num_rules);
}

}  // namespace
