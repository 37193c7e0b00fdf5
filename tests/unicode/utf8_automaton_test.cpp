// Code-point sets as UTF-8 byte automata, held to the tests' own UTF-8: every code point in
// each of its forms, invalid sequences of every kind, determinism and minimality.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tablescan/rules/unicode_properties.hpp"
#include "tablescan/rules/utf8_automaton.hpp"
#include "utf8_forms.hpp"

namespace {

using tablescan::rules::code_point_range;
using tablescan::rules::code_point_set;
using tablescan::rules::max_code_point;
using tablescan::rules::utf8_automaton;
using tablescan::rules::utf8_automaton_of;

// Whether the automaton matches all of s.
constexpr bool accepts(const utf8_automaton &a, std::string_view s)
{
    int node = a.start;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        int next = -1;
        for (const auto &e : a.nodes[static_cast<std::size_t>(node)].edges) {
            if (e.bytes.has(b)) {
                next = e.to;
                break;
            }
        }
        if (next < 0 || node == 0) {
            return false;
        }
        node = next;
    }
    return node == 0 && a.start != 0;
}

// Usable at compile time: [à-ÿ] is the lead byte C3 and one continuation byte A0 to BF.
constexpr bool latin_letters_at_compile_time()
{
    code_point_set s;
    s.add_range(0xE0, 0xFF);
    const utf8_automaton a = utf8_automaton_of(s);
    return a.nodes.size() == 3 && accepts(a, "\xC3\xA0") && accepts(a, "\xC3\xBF") &&
           !accepts(a, "\xC3\x9F") && !accepts(a, "\xC3") && !accepts(a, "\xE0");
}
static_assert(latin_letters_at_compile_time());

code_point_set property(std::string_view name)
{
    for (const auto &p : tablescan::rules::unicode::properties) {
        if (p.name == name) {
            return code_point_set(p.ranges);
        }
    }
    ADD_FAILURE() << "no property " << name;
    return {};
}

// Random ranges whose ends fall mostly on the edges that matter to UTF-8: the lengths, the
// surrogates, the end, and the blocks of 64, 4096 and 262144 code points a byte stands for.
code_point_set random_set(std::mt19937 &rng)
{
    const char32_t edges[] = {0,      0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,  0xD800,
                              0xDFFF, 0xE000, 0xFFFF, 0x10000, 0x3FFFF, 0x40000, 0x10FFFF};
    auto point = [&]() -> char32_t {
        switch (rng() % 4) {
        case 0:
            return edges[rng() % std::size(edges)];
        case 1:
            return static_cast<char32_t>((rng() % 0x4400) * 64 + (rng() % 2) * 63);
        case 2:
            return static_cast<char32_t>(rng() % 0x800);
        default:
            return static_cast<char32_t>(rng() % (max_code_point + 1));
        }
    };
    code_point_set s;
    for (auto n = rng() % 12 + 1; n > 0; --n) {
        char32_t a = point();
        char32_t b = point();
        if (a > b) {
            std::swap(a, b);
        }
        s.add_range(a, b);
    }
    return s;
}

std::vector<std::pair<std::string, code_point_set>> sets_to_check()
{
    std::vector<std::pair<std::string, code_point_set>> sets;
    code_point_set everything;
    everything.add_range(0, max_code_point);
    sets.emplace_back("every code point", everything);
    for (const char *name : {"XID_Continue", "Nd", "Cs"}) {
        sets.emplace_back(name, property(name));
    }
    std::mt19937 rng(20);
    for (int i = 0; i < 3; ++i) {
        sets.emplace_back("random set " + std::to_string(i), random_set(rng));
    }
    return sets;
}

TEST(utf8_automaton, matches_the_form_of_every_code_point_in_the_set_and_no_other)
{
    for (const auto &[name, set] : sets_to_check()) {
        const utf8_automaton a = utf8_automaton_of(set);
        int wrong = 0;
        for (char32_t c = 0; c <= max_code_point && wrong < 5; ++c) {
            const bool valid = c < 0xD800 || c > 0xDFFF;
            const std::string form = unicode_test::encode(c);
            if (accepts(a, form) != (valid && set.contains(c))) {
                ADD_FAILURE() << name << ": U+" << std::hex << static_cast<unsigned>(c);
                ++wrong;
            }
            // No prefix of a form it matches is matched: a truncated sequence is not a code
            // point.
            for (std::size_t n = 1; valid && n < form.size() && set.contains(c); ++n) {
                EXPECT_FALSE(accepts(a, std::string_view(form).substr(0, n))) << name;
            }
        }
    }
}

// Every string of one to four bytes drawn from the bytes where UTF-8 changes meaning: matched
// only where the tests' decoder reads one well-formed sequence of a code point in the set.
TEST(utf8_automaton, matches_no_ill_formed_sequence)
{
    const unsigned char edge_bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                        0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF,
                                        0xF0, 0xF1, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
    const std::size_t k = std::size(edge_bytes);
    for (const auto &[name, set] : sets_to_check()) {
        const utf8_automaton a = utf8_automaton_of(set);
        int wrong = 0;
        for (std::size_t length = 1; length <= 4; ++length) {
            std::size_t total = 1;
            for (std::size_t i = 0; i < length; ++i) {
                total *= k;
            }
            for (std::size_t n = 0; n < total && wrong < 5; ++n) {
                std::string s;
                for (std::size_t i = 0, m = n; i < length; ++i, m /= k) {
                    s += static_cast<char>(edge_bytes[m % k]);
                }
                char32_t c = 0;
                const bool expected = unicode_test::decode(s, c) == s.size() && set.contains(c);
                if (accepts(a, s) != expected) {
                    std::string shown;
                    for (const char ch : s) {
                        shown += " " + std::to_string(static_cast<unsigned char>(ch));
                    }
                    ADD_FAILURE() << name << ": bytes" << shown;
                    ++wrong;
                }
            }
        }
    }
}

// One edge at most for each byte out of a node; every node reachable; no two nodes that match
// the same strings (checked bottom-up: nodes with equal edges to equal nodes are equal).
TEST(utf8_automaton, is_deterministic_and_minimal)
{
    for (const auto &[name, set] : sets_to_check()) {
        const utf8_automaton a = utf8_automaton_of(set);
        if (set.without_surrogates().empty()) {
            EXPECT_EQ(a.start, 0) << name;
            EXPECT_EQ(a.nodes.size(), 1u) << name;
            continue;
        }
        std::vector<int> reached(a.nodes.size(), 0);
        reached[static_cast<std::size_t>(a.start)] = 1;
        // Children come before their parents in the node list.
        std::map<std::vector<std::uint64_t>, std::size_t> seen;
        for (std::size_t n = 1; n < a.nodes.size(); ++n) {
            std::vector<std::uint64_t> key;
            tablescan::rules::byte_set all{};
            for (const auto &e : a.nodes[n].edges) {
                EXPECT_LT(static_cast<std::size_t>(e.to), n) << name;
                EXPECT_TRUE((all & e.bytes).empty()) << name << ": two edges share a byte";
                all |= e.bytes;
                key.insert(key.end(), std::begin(e.bytes.words), std::end(e.bytes.words));
                key.push_back(static_cast<std::uint64_t>(e.to));
            }
            const auto [at, fresh] = seen.emplace(key, n);
            EXPECT_TRUE(fresh) << name << ": nodes " << at->second << " and " << n
                               << " match alike";
        }
        for (std::size_t n = a.nodes.size(); n-- > 1;) {
            for (const auto &e : a.nodes[n].edges) {
                reached[static_cast<std::size_t>(e.to)] |= reached[n];
            }
        }
        for (std::size_t n = 0; n < a.nodes.size(); ++n) {
            EXPECT_TRUE(reached[n]) << name << ": node " << n << " is not reached";
        }
    }
}

TEST(code_point_set, keeps_ranges_sorted_apart_and_joined)
{
    code_point_set s;
    s.add_range(20, 30);
    s.add_range(40, 50);
    s.add_range(5, 6);
    s.add_range(31, 39);  // joins both neighbours
    s.add(7);
    s.add_range(0, 2);
    s.add_range(1, 60);  // swallows everything
    s.add_range(100, 0x10FFFF);
    const std::vector<code_point_range> expected{{0, 60}, {100, 0x10FFFF}};
    EXPECT_TRUE(std::equal(s.ranges().begin(), s.ranges().end(), expected.begin(), expected.end()));
    const code_point_set c = s.complement();
    ASSERT_EQ(c.ranges().size(), 1u);
    EXPECT_EQ(c.ranges()[0], (code_point_range{61, 99}));
    EXPECT_TRUE(c.complement() == s);
    EXPECT_TRUE(code_point_set{}.complement().contains(max_code_point));
    EXPECT_FALSE(s.contains(61));
    EXPECT_TRUE(s.contains(60));
    EXPECT_TRUE(s.contains(100));
    EXPECT_FALSE(s.without_surrogates().contains(0xD800));
    EXPECT_TRUE(s.without_surrogates().contains(0xD7FF));
    EXPECT_TRUE(s.without_surrogates().contains(0xE000));
}

}  // namespace
