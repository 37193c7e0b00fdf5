// The generated property tables against the Unicode Character Database files they came from,
// read here independently: every general category and the groups of them (each group being
// every category that starts with its letter), White_Space, XID_Start, XID_Continue, and every
// alias the data files give them.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tablescan/rules/unicode_properties.hpp"
#include "tablescan/rules/utf8_pattern.hpp"

namespace {

using tablescan::rules::code_point_range;
using tablescan::rules::code_point_set;
using tablescan::rules::max_code_point;
namespace unicode = tablescan::rules::unicode;

// UNICODE_DATA_DIR has to be a string literal, since SetUp also pastes it between adjacent
// literals.
std::string data_file(const char *name)
{
    return std::string(UNICODE_DATA_DIR) + "/" + name;
}

// The fields of each data line, comments and blanks dropped, fields trimmed.
std::vector<std::vector<std::string>> data_lines(const std::string &path)
{
    // A file that cannot be opened gives an empty list and no error, so callers see it as missing
    // data in their comparisons.
    std::vector<std::vector<std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, ';')) {
            const auto b = f.find_first_not_of(' ');
            const auto e = f.find_last_not_of(' ');
            // A blank field in the middle stays as "", so later fields keep their index. For " Lu
            // " b is 1 and e is 2, which gives two characters from index 1.
            fields.push_back(b == std::string::npos ? "" : f.substr(b, e - b + 1));
        }
        if (!fields.empty() && !fields[0].empty()) {
            out.push_back(fields);
        }
    }
    return out;
}

// stoul throws when the text does not start with a number, which ends the test with a failure.
char32_t hex(const std::string &s)
{
    return static_cast<char32_t>(std::stoul(s, nullptr, 16));
}

// Matches the exact spelling, not the loose form. When the name is absent, count is left as it
// was.
const code_point_range *find(std::string_view name, std::size_t &count)
{
    for (const auto &p : unicode::properties) {
        if (p.name == name) {
            count = p.ranges.size();
            return p.ranges.data();
        }
    }
    return nullptr;
}

// A missing name is reported here and gives an empty set. The check is EXPECT because ASSERT
// cannot be used in a function that returns a value.
code_point_set generated(std::string_view name)
{
    std::size_t count = 0;
    const code_point_range *r = find(name, count);
    EXPECT_NE(r, nullptr) << "no property named " << name;
    return r == nullptr ? code_point_set{} : code_point_set({r, count});
}

class property_data : public testing::Test {
  protected:
    // A skip here keeps the test body from running. Only DerivedCoreProperties.txt is probed, so
    // the other data files are taken to be of the same version.
    void SetUp() override
    {
        std::ifstream first(data_file("DerivedCoreProperties.txt"));
        std::string line;
        if (!std::getline(first, line)) {
            GTEST_SKIP() << "no Unicode data files in " UNICODE_DATA_DIR
                            " (Debian package unicode-data): the tables are not checked";
        }
        // The ".txt" after the version makes the end of the number match too, so a version that
        // merely begins the same way does not pass.
        if (line.find(std::string(unicode::version) + ".txt") == std::string::npos) {
            GTEST_SKIP() << "the data files are not version " << unicode::version << " (" << line
                         << "): run runtime/unicode/generate to move the tables to them";
        }
    }
};

TEST_F(property_data, general_categories_match_the_character_database)
{
    // Every code point's category; those not listed are unassigned.
    std::vector<std::string> category(max_code_point + 1, "Cn");
    char32_t first = 0;
    for (const auto &f : data_lines(data_file("UnicodeData.txt"))) {
        const char32_t c = hex(f[0]);
        // Large blocks are given as a pair of lines. The First line only stores its code point,
        // and the Last line fills the block: E000 and F8FF give 6400 entries.
        if (f[1].ends_with(", First>")) {
            first = c;
            continue;
        }
        for (char32_t x = f[1].ends_with(", Last>") ? first : c; x <= c; ++x) {
            category[x] = f[2];
        }
    }
    std::map<std::string, code_point_set> expected;
    for (char32_t c = 0; c <= max_code_point; ++c) {
        const std::string &gc = category[c];
        expected[gc].add(c);
        // A code point of category Lu goes into "Lu", "L" and "LC". LC needs its own case because
        // its name is not a first letter.
        expected[gc.substr(0, 1)].add(c);
        if (gc == "Lu" || gc == "Ll" || gc == "Lt") {
            expected["LC"].add(c);
        }
    }
    EXPECT_EQ(expected.size(), 38u);  // 30 categories, 7 groups and LC
    for (const auto &[name, set] : expected) {
        EXPECT_TRUE(generated(name) == set) << "general category " << name;
    }
}

TEST_F(property_data, binary_properties_match_the_character_database)
{
    const std::pair<const char *, const char *> props[] = {
        {"White_Space", "PropList.txt"},
        {"XID_Start", "DerivedCoreProperties.txt"},
        {"XID_Continue", "DerivedCoreProperties.txt"},
    };
    for (const auto &[name, file] : props) {
        code_point_set set;
        for (const auto &f : data_lines(data_file(file))) {
            if (f.size() > 1 && f[1] == name) {
                // For "0009..000D" dots is 4, so the ends are read from "0009" and from index 6. A
                // single code point serves as both ends.
                const auto dots = f[0].find("..");
                set.add_range(hex(f[0].substr(0, dots)),
                              hex(dots == std::string::npos ? f[0] : f[0].substr(dots + 2)));
            }
        }
        EXPECT_FALSE(set.empty()) << name;
        EXPECT_TRUE(generated(name) == set) << name;
    }
}

TEST_F(property_data, every_alias_names_the_same_set)
{
    std::vector<std::vector<std::string>> names;
    for (const auto &f : data_lines(data_file("PropertyValueAliases.txt"))) {
        if (f[0] == "gc") {
            // The leading "gc" is the property's own name, not an alias of the value, so it is
            // dropped. Lines of PropertyAliases.txt hold nothing but aliases and are kept whole.
            names.emplace_back(f.begin() + 1, f.end());
        }
    }
    for (const auto &f : data_lines(data_file("PropertyAliases.txt"))) {
        if (f[1] == "White_Space" || f[1] == "XID_Start" || f[1] == "XID_Continue") {
            names.push_back(f);
        }
    }
    // The 38 general category values and groups, plus the three binary properties.
    EXPECT_EQ(names.size(), 41u);
    std::size_t aliases = 0;
    for (const auto &group : names) {
        for (const std::string &alias : group) {
            EXPECT_TRUE(generated(alias) == generated(group[0])) << alias << " and " << group[0];
            ++aliases;
        }
    }
    // The loop shows that the table has each alias; equal totals then show that it has no further
    // names.
    EXPECT_EQ(aliases, std::size(unicode::properties)) << "a name the data files do not give";
}

// Names are compared leaving out case, blanks, '_', '-' and a leading "is": no two names of
// different sets may then be the same.
TEST(property_names, tell_every_set_apart_when_compared_loosely)
{
    for (const auto &a : unicode::properties) {
        for (const auto &b : unicode::properties) {
            // Names that share one range array are aliases and may compare equal. Both orders of
            // each pair are tried.
            if (a.ranges.data() != b.ranges.data()) {
                EXPECT_FALSE(tablescan::rules::detail::same_property_name(a.name, b.name))
                    << a.name << " and " << b.name;
            }
        }
    }
    EXPECT_TRUE(tablescan::rules::detail::same_property_name("XID_Start", "xid start"));
    EXPECT_TRUE(tablescan::rules::detail::same_property_name("Lu", "isLU"));
    // Neither name may match as a mere prefix of the other, whichever comes first.
    EXPECT_FALSE(tablescan::rules::detail::same_property_name("Lu", "L"));
    EXPECT_FALSE(tablescan::rules::detail::same_property_name("L", "Lu"));
}

}  // namespace
