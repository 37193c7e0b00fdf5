// The parts of the pattern language that UTF-8 mode adds: code points written as \u{X...} or as
// UTF-8 characters in the pattern, properties written as \p{Name} and \P{Name}, and a set of
// code points turned into the syntax tree that matches one UTF-8 sequence of the set.
#ifndef TABLESCAN_RULES_UTF8_PATTERN_HPP
#define TABLESCAN_RULES_UTF8_PATTERN_HPP

#include <cstddef>
#include <string_view>

#include "byte_set.hpp"
#include "code_point_set.hpp"
#include "syntax_tree.hpp"
#include "unicode_properties.hpp"
#include "utf8_automaton.hpp"

namespace tablescan::rules {

// How a rule list's patterns are read: as bytes, or in UTF-8 mode.
enum class encoding { bytes, utf8 };

// A limit on the code-point ranges of a pattern's sets: building the UTF-8 form of a set costs
// in proportion to its ranges, more than the compile-time route can afford for a property.
// Past max_ranges (-1: no limit) the parse stops with the fault message given, at offset 0.
struct code_point_budget {
    int max_ranges = -1;
    const char *fault = nullptr;
};

namespace message {
inline constexpr const char *const bad_code_point_escape =
    "\\u needs a code point in braces: \\u{} with 1 to 6 hex digits";
inline constexpr const char *const code_point_too_large = "code point over \\u{10FFFF}";
inline constexpr const char *const surrogate = "a surrogate code point has no UTF-8 form";
inline constexpr const char *const bad_property_escape =
    "\\p and \\P need a property name in braces: \\p{L}, \\P{XID_Start}";
inline constexpr const char *const unknown_property = "unknown property name in \\p{} or \\P{}";
inline constexpr const char *const invalid_utf8 = "invalid UTF-8 in the pattern";
inline constexpr const char *const bytes_and_code_points =
    "a set in UTF-8 mode holds code points or bytes over \\x7f, not both: write code points as "
    "\\u{...}";
inline constexpr const char *const range_of_property =
    "a range in a set must run between two code points";
inline constexpr const char *const empty_code_point_set = "set matches no UTF-8 character";
}  // namespace message

namespace detail {

// What reading a code point from the pattern gave: the value, or a fault; end is the byte after
// what was read.
struct code_point_read {
    char32_t value = 0;
    std::size_t end = 0;
    const char *fault = nullptr;
};

constexpr int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// \u{X...} at text[at], the backslash, with text[at + 1] == 'u'.
constexpr code_point_read read_code_point_escape(std::string_view text, std::size_t at)
{
    constexpr std::size_t max_digits = 6;
    std::size_t i = at + 2;
    if (i >= text.size() || text[i] != '{') {
        return {0, i, message::bad_code_point_escape};
    }
    ++i;
    char32_t value = 0;
    std::size_t digits = 0;
    while (i < text.size() && hex_digit_value(static_cast<unsigned char>(text[i])) >= 0) {
        if (++digits > max_digits) {
            return {0, i, message::bad_code_point_escape};
        }
        value = value * 16 +
                static_cast<char32_t>(hex_digit_value(static_cast<unsigned char>(text[i])));
        ++i;
    }
    if (digits == 0 || i >= text.size() || text[i] != '}') {
        return {0, i, message::bad_code_point_escape};
    }
    if (value > max_code_point) {
        return {0, i + 1, message::code_point_too_large};
    }
    if (value >= first_surrogate && value <= last_surrogate) {
        return {0, i + 1, message::surrogate};
    }
    return {value, i + 1, nullptr};
}

// The UTF-8 character that starts at text[at] (a byte 0x80 or over): its shortest well-formed
// form, or the fault invalid_utf8.
constexpr code_point_read read_literal_character(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return {0, at + 1, message::invalid_utf8};
    }
    char32_t value = lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
        const std::size_t i = at + static_cast<std::size_t>(k);
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != continuation_base) {
            return {0, at + 1, message::invalid_utf8};
        }
        value = value << continuation_bits | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    if (value < utf8_length_first[length - 1] || value > max_code_point ||
        (value >= first_surrogate && value <= last_surrogate)) {
        return {0, at + 1, message::invalid_utf8};
    }
    return {value, at + static_cast<std::size_t>(length), nullptr};
}

// Whether two property names are the same name as Unicode compares them: case, blanks, '_' and
// '-' left out, and an "is" in front of either dropped ("Letter", "letter", "is_letter").
constexpr bool same_property_name(std::string_view a, std::string_view b)
{
    auto folded = [](std::string_view s, std::size_t &i) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '_' || s[i] == '-')) {
            ++i;
        }
        if (i == s.size()) {
            return -1;
        }
        const int c = static_cast<unsigned char>(s[i++]);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    };
    auto without_is = [&](std::string_view s) {
        std::size_t i = 0;
        if (folded(s, i) == 'i' && folded(s, i) == 's') {
            return i;
        }
        return std::size_t{0};
    };
    for (int drop = 0; drop < 4; ++drop) {
        std::size_t i = (drop & 1) != 0 ? without_is(a) : 0;
        std::size_t j = (drop & 2) != 0 ? without_is(b) : 0;
        if (((drop & 1) != 0 && i == 0) || ((drop & 2) != 0 && j == 0)) {
            continue;
        }
        for (;;) {
            const int x = folded(a, i);
            const int y = folded(b, j);
            if (x != y) {
                break;
            }
            if (x == -1) {
                return true;
            }
        }
    }
    return false;
}

// The property of that name, "gc=" or "General_Category=" before a category allowed; null when
// there is none.
constexpr const unicode::named_property *find_property(std::string_view name)
{
    const std::size_t equals = name.find('=');
    if (equals != std::string_view::npos) {
        const std::string_view kind = name.substr(0, equals);
        if (!same_property_name(kind, "gc") && !same_property_name(kind, "General_Category")) {
            return nullptr;
        }
        name.remove_prefix(equals + 1);
        for (const unicode::named_property &p : unicode::properties) {
            if (p.general_category && same_property_name(p.name, name)) {
                return &p;
            }
        }
        return nullptr;
    }
    for (const unicode::named_property &p : unicode::properties) {
        if (same_property_name(p.name, name)) {
            return &p;
        }
    }
    return nullptr;
}

struct property_read {
    code_point_set set;
    std::size_t end = 0;
    const char *fault = nullptr;
};

// \p{Name} or \P{Name} at text[at], the backslash: the property's code points, or all others.
constexpr property_read read_property(std::string_view text, std::size_t at)
{
    const bool negated = text[at + 1] == 'P';
    const std::size_t open = at + 2;
    if (open >= text.size() || text[open] != '{') {
        return {{}, open, message::bad_property_escape};
    }
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) {
        return {{}, open, message::bad_property_escape};
    }
    const unicode::named_property *p = find_property(text.substr(open + 1, close - open - 1));
    if (p == nullptr) {
        return {{}, close + 1, message::unknown_property};
    }
    property_read r{code_point_set(p->ranges), close + 1, nullptr};
    if (negated) {
        r.set = r.set.complement();
    }
    return r;
}

// The bytes of c's UTF-8 form into out; returns how many.
constexpr int encode_utf8(char32_t c, unsigned char (&out)[4])
{
    int length = 1;
    while (length < 4 && c >= utf8_length_first[length]) {
        ++length;
    }
    for (int k = length - 1; k > 0; --k) {
        out[k] = static_cast<unsigned char>(continuation_base | (c & 0x3Fu));
        c >>= continuation_bits;
    }
    out[0] = static_cast<unsigned char>(static_cast<char32_t>(utf8_lead_base[length - 1]) | c);
    return length;
}

// Adds to t the subtree of automaton node n: the bytes of each edge, followed by the subtree of
// the node it leads to. Returns the subtree's root.
constexpr int add_utf8_node(syntax_tree &t, const utf8_automaton &a, int n)
{
    int result = -1;
    for (const utf8_edge &e : a.nodes[static_cast<std::size_t>(n)].edges) {
        t.nodes.push_back({node_kind::bytes, -1, -1, e.bytes, 0, 0});
        int branch = static_cast<int>(t.nodes.size()) - 1;
        if (e.to != 0) {
            const int rest = add_utf8_node(t, a, e.to);
            t.nodes.push_back({node_kind::concat, branch, rest, {}, 0, 0});
            branch = static_cast<int>(t.nodes.size()) - 1;
        }
        if (result >= 0) {
            t.nodes.push_back({node_kind::alternation, result, branch, {}, 0, 0});
            branch = static_cast<int>(t.nodes.size()) - 1;
        }
        result = branch;
    }
    return result;
}

// Adds to t the subtree that matches one UTF-8 sequence of a code point of s; -1 when no
// code point of s has one (s empty, or surrogates only).
constexpr int add_code_points(syntax_tree &t, const code_point_set &s)
{
    const utf8_automaton a = utf8_automaton_of(s);
    return a.start == 0 ? -1 : add_utf8_node(t, a, a.start);
}

}  // namespace detail

}  // namespace tablescan::rules

#endif
