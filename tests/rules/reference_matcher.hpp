// An independent matcher of the pattern language for the tests: patterns built as trees here,
// written out as pattern text, and matched by backtracking over the sets of ends a subpattern
// can reach. It shares nothing with the rule compiler but the language: UTF-8 is read with the
// tests' own decoder, and properties are looked up in the generated tables, which the tests
// check against the Unicode data files.
#ifndef TESTS_RULES_REFERENCE_MATCHER_HPP
#define TESTS_RULES_REFERENCE_MATCHER_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../unicode/utf8_forms.hpp"
#include "tablescan/rules/unicode_properties.hpp"

namespace rules_test {

// The kinds from character on are read in UTF-8 mode: they match one well-formed UTF-8
// sequence. The others keep their byte meaning there, as long as their sets are ASCII.
struct pattern {
    enum kind_t {
        byte,
        any_but_newline,
        set,
        negated_set,
        literal,
        concat,
        alternation,
        repeat,
        character,              // the code point in ranges[0], written outside a set
        character_set,          // the code points of ranges and properties
        negated_character_set,  // every code point but those
        any_character,          // every code point but the newline ("." in UTF-8 mode)
    };
    kind_t kind = byte;
    std::string bytes;  // byte, set, negated_set, literal
    std::shared_ptr<pattern> left, right;
    int min = 0, max = 0;                                 // repeat; max -1: no bound
    std::vector<std::pair<char32_t, char32_t>> ranges{};  // character kinds
    std::vector<std::string> properties{};                // character sets: \p{name}
    bool escaped_form = false;  // code points over 0x7F written as \u{X}, not as UTF-8
};
using pattern_ptr = std::shared_ptr<pattern>;

inline std::string escaped(unsigned char b)
{
    static const char hex[] = "0123456789abcdef";
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
        return std::string(1, static_cast<char>(b));
    }
    return std::string("\\x") + hex[b >> 4] + hex[b & 15];
}

inline std::string code_point_text(char32_t c, bool escaped_form)
{
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || (c >= 0x80 && !escaped_form)) {
        return unicode_test::encode(c);
    }
    std::string hex;
    for (char32_t v = c; hex.empty() || v != 0; v >>= 4) {
        hex.insert(hex.begin(), "0123456789ABCDEF"[v & 15]);
    }
    return "\\u{" + hex + "}";
}

inline bool in_property(const std::string &name, char32_t c)
{
    for (const auto &p : tablescan::rules::unicode::properties) {
        if (p.name == name) {
            for (const auto &r : p.ranges) {
                if (c >= r.first && c <= r.last) {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

inline std::string text_of(const pattern &p)
{
    switch (p.kind) {
    case pattern::character:
        return code_point_text(p.ranges[0].first, p.escaped_form);
    case pattern::any_character:
        return ".";
    case pattern::character_set:
    case pattern::negated_character_set: {
        std::string s = p.kind == pattern::character_set ? "[" : "[^";
        for (const auto &[first, last] : p.ranges) {
            s += code_point_text(first, p.escaped_form);
            if (last != first) {
                s += "-" + code_point_text(last, p.escaped_form);
            }
        }
        for (const std::string &name : p.properties) {
            s += "\\p{" + name + "}";
        }
        return s + "]";
    }
    case pattern::byte:
        return escaped(static_cast<unsigned char>(p.bytes[0]));
    case pattern::any_but_newline:
        return ".";
    case pattern::set:
    case pattern::negated_set: {
        std::string s = p.kind == pattern::set ? "[" : "[^";
        for (const char c : p.bytes) {
            s += escaped(static_cast<unsigned char>(c));
        }
        return s + "]";
    }
    case pattern::literal: {
        std::string s = "\"";
        for (const char c : p.bytes) {
            s += escaped(static_cast<unsigned char>(c));
        }
        return s + "\"";
    }
    case pattern::concat:
        return "(" + text_of(*p.left) + text_of(*p.right) + ")";
    case pattern::alternation:
        return "(" + text_of(*p.left) + "|" + text_of(*p.right) + ")";
    case pattern::repeat: {
        std::string s = "(" + text_of(*p.left) + ")";
        if (p.min == 0 && p.max == -1) {
            return s + "*";
        }
        if (p.min == 1 && p.max == -1) {
            return s + "+";
        }
        if (p.min == 0 && p.max == 1) {
            return s + "?";
        }
        s += "{" + std::to_string(p.min);
        if (p.max != p.min) {
            s += ",";
            if (p.max != -1) {
                s += std::to_string(p.max);
            }
        }
        return s + "}";
    }
    }
    return "";
}

// The ends (offsets into text) a match of p starting at `from` can reach.
inline std::vector<bool> ends(const pattern &p, std::string_view text, std::size_t from)
{
    std::vector<bool> out(text.size() + 1, false);
    auto one_byte = [&](auto matches) {
        if (from < text.size() && matches(static_cast<unsigned char>(text[from]))) {
            out[from + 1] = true;
        }
    };
    switch (p.kind) {
    case pattern::character:
    case pattern::character_set:
    case pattern::negated_character_set:
    case pattern::any_character: {
        char32_t c = 0;
        const std::size_t n = unicode_test::decode(text.substr(from), c);
        if (n == 0) {
            break;
        }
        bool listed = p.kind == pattern::any_character && c == '\n';
        for (const auto &[first, last] : p.ranges) {
            listed = listed || (c >= first && c <= last);
        }
        for (const std::string &name : p.properties) {
            listed = listed || in_property(name, c);
        }
        if (listed == (p.kind == pattern::character || p.kind == pattern::character_set)) {
            out[from + n] = true;
        }
        break;
    }
    case pattern::byte:
        one_byte([&](unsigned char b) { return b == static_cast<unsigned char>(p.bytes[0]); });
        break;
    case pattern::any_but_newline:
        one_byte([](unsigned char b) { return b != '\n'; });
        break;
    case pattern::set:
    case pattern::negated_set:
        one_byte([&](unsigned char b) {
            const bool listed = p.bytes.find(static_cast<char>(b)) != std::string::npos;
            return listed == (p.kind == pattern::set);
        });
        break;
    case pattern::literal:
        if (text.substr(from).starts_with(p.bytes)) {
            out[from + p.bytes.size()] = true;
        }
        break;
    case pattern::concat: {
        const std::vector<bool> mid = ends(*p.left, text, from);
        for (std::size_t m = from; m <= text.size(); ++m) {
            if (mid[m]) {
                const std::vector<bool> e = ends(*p.right, text, m);
                for (std::size_t i = 0; i < e.size(); ++i) {
                    out[i] = out[i] || e[i];
                }
            }
        }
        break;
    }
    case pattern::alternation: {
        const std::vector<bool> a = ends(*p.left, text, from);
        const std::vector<bool> b = ends(*p.right, text, from);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = a[i] || b[i];
        }
        break;
    }
    case pattern::repeat: {
        // reach: the ends after exactly n copies, n counted up to max. Without a max, counting
        // stops once the next copies reach no end that min copies or more have not reached:
        // every later count then reaches only such ends too.
        std::vector<bool> reach(text.size() + 1, false);
        reach[from] = true;
        for (int n = 0;; ++n) {
            if (n >= p.min) {
                for (std::size_t i = 0; i < out.size(); ++i) {
                    out[i] = out[i] || reach[i];
                }
            }
            if (p.max != -1 && n == p.max) {
                break;
            }
            std::vector<bool> next(text.size() + 1, false);
            bool any_new = false;
            for (std::size_t m = 0; m <= text.size(); ++m) {
                if (reach[m]) {
                    const std::vector<bool> e = ends(*p.left, text, m);
                    for (std::size_t i = 0; i < e.size(); ++i) {
                        if (e[i]) {
                            next[i] = true;
                            any_new = any_new || !out[i];
                        }
                    }
                }
            }
            if (p.max == -1 && n + 1 >= p.min && !any_new) {
                break;
            }
            reach = next;
        }
        break;
    }
    }
    return out;
}

struct reference_token {
    std::size_t length;
    int rule;
    friend bool operator==(const reference_token &, const reference_token &) = default;
};

// Longest match, the earliest rule winning a tie; the catch-all rule (rules.size() + 1) takes
// one byte where no rule matches.
// Which rules take part in a scan: those active in its start condition, and of them those
// anchored to a line start only where a line starts (at the start of the text or after a
// newline). Empty vectors: every rule, none anchored.
// A rule with trailing context r/s matches r s, longest as a whole; its token is r, the longest
// head that s follows to the match's end.
struct rule_context {
    std::vector<bool> active;           // by rule from 0
    std::vector<bool> line_start;       // by rule from 0
    std::vector<pattern_ptr> trailing;  // by rule from 0: s, or null
};

inline std::vector<reference_token> reference_tokens(const std::vector<pattern_ptr> &rules,
                                                     std::string_view text,
                                                     const rule_context &context = {})
{
    std::vector<reference_token> out;
    std::size_t at = 0;
    while (at < text.size()) {
        reference_token best{1, static_cast<int>(rules.size()) + 1};
        std::size_t best_total = 1;  // the whole match, trailing context included
        const bool at_line_start = at == 0 || text[at - 1] == '\n';
        for (std::size_t r = 0; r < rules.size(); ++r) {
            if ((r < context.active.size() && !context.active[r]) ||
                (r < context.line_start.size() && context.line_start[r] && !at_line_start)) {
                continue;
            }
            if (r < context.trailing.size() && context.trailing[r]) {
                // Every end f of r s, and the longest head e for it.
                const std::vector<bool> heads = ends(*rules[r], text, at);
                std::size_t longest = 0, head = 0;
                for (std::size_t e = at + 1; e <= text.size(); ++e) {
                    if (!heads[e]) {
                        continue;
                    }
                    const std::vector<bool> tails = ends(*context.trailing[r], text, e);
                    for (std::size_t f = text.size() + 1; f-- > e;) {
                        if (tails[f] && f >= longest) {
                            head = f > longest ? e : (e > head ? e : head);
                            longest = f;
                            break;
                        }
                    }
                }
                if (longest != 0 &&
                    (longest - at > best_total ||
                     (longest - at == best_total && static_cast<int>(r) + 1 < best.rule))) {
                    best_total = longest - at;
                    best = {head - at, static_cast<int>(r) + 1};
                }
                continue;
            }
            const std::vector<bool> e = ends(*rules[r], text, at);
            for (std::size_t i = text.size(); i > at; --i) {
                if (e[i]) {
                    if (i - at > best_total ||
                        (i - at == best_total && static_cast<int>(r) + 1 < best.rule)) {
                        best = {i - at, static_cast<int>(r) + 1};
                        best_total = i - at;
                    }
                    break;
                }
            }
        }
        out.push_back(best);
        at += best.length;
    }
    return out;
}

// Random patterns and inputs over a small alphabet, so that rules overlap and inputs hit them.
class pattern_source {
  public:
    explicit pattern_source(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
    // Choices read from data, a byte each, and 0 once it is used up: for a fuzzer.
    explicit pattern_source(std::string_view data) : data_(data), from_data_(true) {}

    unsigned pick(unsigned n)
    {
        if (from_data_) {
            if (data_.empty()) {
                return 0;
            }
            const auto b = static_cast<unsigned char>(data_.front());
            data_.remove_prefix(1);
            return b % n;
        }
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<unsigned>(state_ % n);
    }
    char byte() { return alphabet[pick(sizeof alphabet)]; }

    pattern_ptr make(int depth)
    {
        const unsigned k = depth <= 0 ? pick(5) : pick(9);
        if (k >= 5) {
            return make_compound(k - 5, depth, &pattern_source::make);
        }
        auto p = std::make_shared<pattern>();
        switch (k) {
        case 0:
        case 1:
            p->kind = pattern::byte;
            p->bytes = std::string(1, byte());
            break;
        case 2:
            p->kind = pick(2) == 0 ? pattern::set : pattern::negated_set;
            p->bytes = std::string(1, byte()) + byte();
            break;
        case 3:
            p->kind = pattern::literal;
            p->bytes = std::string(1, byte()) + byte();
            break;
        default:
            p->kind = pattern::any_but_newline;
            break;
        }
        return p;
    }
    std::string input(std::size_t length)
    {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) {
            s += byte();
        }
        return s;
    }

    // A random pattern for UTF-8 mode, over characters of every length, the ends of the
    // lengths among them.
    pattern_ptr make_utf8(int depth)
    {
        const unsigned k = depth <= 0 ? pick(6) : pick(10);
        if (k >= 6) {
            return make_compound(k - 6, depth, &pattern_source::make_utf8);
        }
        auto p = std::make_shared<pattern>();
        p->escaped_form = pick(2) == 0;
        switch (k) {
        case 0:
        case 1: {
            p->kind = pattern::character;
            const char32_t c = character();
            p->ranges.push_back({c, c});
            break;
        }
        case 2:
        case 3:
            p->kind = k == 2 ? pattern::character_set : pattern::negated_character_set;
            for (unsigned n = 1 + pick(2); n > 0; --n) {
                char32_t a = character();
                char32_t b = pick(2) == 0 ? a : character();
                p->ranges.push_back({a < b ? a : b, a < b ? b : a});
            }
            if (pick(3) == 0) {
                static const char *const names[] = {"Lu", "Nd", "Sc", "Zs", "White_Space"};
                p->properties.push_back(names[pick(std::size(names))]);
            }
            break;
        case 4:
            p->kind = pattern::any_character;
            break;
        default:
            p->kind = pattern::literal;
            p->bytes = unicode_test::encode(character()) + unicode_test::encode(character());
            break;
        }
        return p;
    }
    // Random UTF-8, and bytes that are not: overlong forms, surrogates, values past U+10FFFF,
    // lone continuation bytes, truncated sequences.
    std::string utf8_input(std::size_t length)
    {
        static const char *const invalid[] = {
            "\x80",     "\xbf",         "\xc3",         "\xe2\x82",
            "\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
            "\xf8",     "\xff"};
        std::string s;
        for (std::size_t i = 0; i < length; ++i) {
            if (pick(5) == 0) {
                s += invalid[pick(std::size(invalid))];
            } else {
                s += unicode_test::encode(character());
            }
        }
        return s;
    }

  private:
    static constexpr char alphabet[] = {'a', 'b', 'c', '\n', '\0', 'x'};
    static constexpr char32_t characters[] = {'a',   'b',    '\n',   0xE9,    0xFF,    0x7FF,
                                              0x800, 0x20AC, 0xFFFF, 0x10000, 0x1D538, 0x10FFFF};

    char32_t character() { return characters[pick(std::size(characters))]; }

    // A concatenation (choice 0 or 1), an alternation (2) or a repetition (3) of patterns that
    // operand makes.
    pattern_ptr make_compound(unsigned choice, int depth,
                              pattern_ptr (pattern_source::*operand)(int))
    {
        auto p = std::make_shared<pattern>();
        switch (choice) {
        case 0:
        case 1:
            p->kind = pattern::concat;
            p->left = (this->*operand)(depth - 1);
            p->right = (this->*operand)(depth - 1);
            break;
        case 2:
            p->kind = pattern::alternation;
            p->left = (this->*operand)(depth - 1);
            p->right = (this->*operand)(depth - 1);
            break;
        default: {
            p->kind = pattern::repeat;
            p->left = (this->*operand)(depth - 1);
            static const int counts[][2] = {{0, -1}, {1, -1}, {0, 1}, {2, 2},
                                            {1, 3},  {2, -1}, {0, 0}};
            const auto &c = counts[pick(7)];
            p->min = c[0];
            p->max = c[1];
            break;
        }
        }
        return p;
    }
    std::uint64_t state_ = 0;
    std::string_view data_;
    bool from_data_ = false;
};

// Whether a rule can match the empty string, by the reference matcher.
inline bool matches_empty(const pattern &p)
{
    return ends(p, "", 0)[0];
}

}  // namespace rules_test

#endif
