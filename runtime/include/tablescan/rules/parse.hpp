// The parse pass: each pattern's bytes into a syntax tree, or the first fault with its rule and
// offset.
//
// Precedence, tightest first: the atoms (a byte, an escape, ".", "[...]", "\"...\"", "( )"); the
// repetitions "*", "+", "?", "{n}", "{n,}", "{n,m}" after an atom or another repetition;
// concatenation; "|".
#ifndef TABLESCAN_RULES_PARSE_HPP
#define TABLESCAN_RULES_PARSE_HPP

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "byte_set.hpp"
#include "diagnostic.hpp"
#include "syntax_tree.hpp"
#include "utf8_pattern.hpp"

namespace tablescan::rules {

inline constexpr int max_repeat_count = 255;
inline constexpr int max_group_depth = 32;

namespace message {
inline constexpr const char *const empty_alternative = "empty alternative";
inline constexpr const char *const empty_pattern = "empty pattern";
inline constexpr const char *const empty_group = "empty group \"()\"";
inline constexpr const char *const empty_string = "empty literal string \"\"";
inline constexpr const char *const unmatched_close_paren = "unmatched ')'";
inline constexpr const char *const unmatched_close_bracket = "unmatched ']'";
inline constexpr const char *const unmatched_close_brace = "unmatched '}'";
inline constexpr const char *const unmatched_open_paren = "unmatched '('";
inline constexpr const char *const unmatched_open_bracket = "unmatched '['";
inline constexpr const char *const unterminated_string = "unterminated literal string";
inline constexpr const char *const nothing_to_repeat = "repetition operator with nothing before it";
inline constexpr const char *const anchor_reserved = "'^' is reserved: there are no anchors";
inline constexpr const char *const dollar_reserved =
    "'$' is reserved: there is no trailing context";
inline constexpr const char *const slash_reserved = "'/' is reserved: there is no trailing context";
inline constexpr const char *const named_definition =
    "{name} is not supported: there are no named definitions; compose patterns instead";
inline constexpr const char *const bad_count = "a repetition count must be {n}, {n,} or {n,m}";
inline constexpr const char *const count_over_255 = "repetition count over 255";
inline constexpr const char *const counts_reversed =
    "repetition counts reversed: {n,m} needs n <= m";
inline constexpr const char *const unmatched_open_brace = "unmatched '{'";
inline constexpr const char *const trailing_backslash = "backslash at the end of the pattern";
inline constexpr const char *const unknown_escape = "unknown escape";
inline constexpr const char *const bad_hex_escape = "\\x needs exactly two hex digits";
inline constexpr const char *const octal_over_255 = "octal escape over \\377";
inline constexpr const char *const reversed_range = "reversed range in a byte set";
inline constexpr const char *const bad_range = "a range in a byte set must run between two bytes";
inline constexpr const char *const unknown_class = "unknown class name in a byte set";
inline constexpr const char *const empty_set = "byte set matches no byte";
inline constexpr const char *const too_deep = "groups nested deeper than 32";
}  // namespace message

struct parse_fault {
    int offset = 0;  // from 1; 0: none
    const char *message = nullptr;
};

namespace detail {

constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}
constexpr bool is_upper(int c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(int c)
{
    return c >= 'a' && c <= 'z';
}
constexpr bool is_alpha(int c)
{
    return is_upper(c) || is_lower(c);
}
constexpr bool is_xdigit(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_blank(int c)
{
    return c == ' ' || c == '\t';
}
constexpr bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_print(int c)
{
    return c >= 0x20 && c <= 0x7e;
}
constexpr bool is_graph(int c)
{
    return c > 0x20 && c <= 0x7e;
}
constexpr bool is_punct(int c)
{
    return is_graph(c) && !is_alpha(c) && !is_digit(c);
}
constexpr bool is_cntrl(int c)
{
    return c < 0x20 || c == 0x7f;
}
constexpr int hex_value(int c)
{
    return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

class pattern_parser {
  public:
    constexpr explicit pattern_parser(std::string_view text, encoding how = encoding::bytes,
                                      code_point_budget budget = {})
        : text_(text), utf8_(how == encoding::utf8), budget_(budget)
    {
    }

    // The tree of the whole pattern; fault() tells whether it is valid.
    constexpr syntax_tree parse()
    {
        tree_.root = alternation(0);
        if (!failed() && pos_ < text_.size()) {
            // alternation stops only at ')' when not inside a group.
            fail(pos_, message::unmatched_close_paren);
        }
        return tree_;
    }
    constexpr parse_fault fault() const { return fault_; }
    // The code-point ranges the pattern's sets took, and whether they were more than the budget.
    constexpr int code_point_ranges() const { return ranges_used_; }
    constexpr bool over_budget() const { return over_budget_; }

  private:
    std::string_view text_;
    bool utf8_ = false;  // UTF-8 mode: characters, sets of code points, \u{} and \p{}
    code_point_budget budget_;
    int ranges_used_ = 0;
    bool over_budget_ = false;
    std::size_t pos_ = 0;
    syntax_tree tree_;
    parse_fault fault_;

    constexpr bool failed() const { return fault_.message != nullptr; }
    constexpr int fail(std::size_t at, const char *why)
    {
        if (!failed()) {
            fault_ = {static_cast<int>(at) + 1, why};
        }
        return -1;
    }
    constexpr bool at_end() const { return pos_ >= text_.size(); }
    constexpr int peek() const { return static_cast<unsigned char>(text_[pos_]); }
    constexpr int add(syntax_node n)
    {
        tree_.nodes.push_back(n);
        return static_cast<int>(tree_.nodes.size()) - 1;
    }
    constexpr int add_bytes(const byte_set &s) { return add({node_kind::bytes, -1, -1, s, 0, 0}); }
    constexpr int join(node_kind kind, int left, int right)
    {
        return left < 0 ? right : add({kind, left, right, {}, 0, 0});
    }

    constexpr int alternation(int depth)
    {
        int result = -1;
        for (;;) {
            const std::size_t start = pos_;
            const int branch = concatenation(depth);
            if (failed()) {
                return -1;
            }
            if (branch < 0) {
                if (depth == 0 && !at_end() && peek() == ')') {
                    return fail(pos_, message::unmatched_close_paren);
                }
                if (depth > 0 && at_end()) {
                    return -1;  // the group is not closed: atom reports its '('
                }
                if (depth == 0 && result < 0 && text_.empty()) {
                    fault_ = {0, message::empty_pattern};
                    return -1;
                }
                // An empty branch: "()" when the whole group is empty, else an empty
                // alternative, reported at the '|' beside it (the one after it, if any).
                const bool whole_group = result < 0 && depth > 0 && !at_end() && peek() == ')';
                if (whole_group) {
                    return fail(start - 1, message::empty_group);
                }
                return fail(!at_end() && peek() == '|' ? pos_ : start - 1,
                            message::empty_alternative);
            }
            result = join(node_kind::alternation, result, branch);
            if (at_end() || peek() != '|') {
                return result;
            }
            ++pos_;
        }
    }

    constexpr int concatenation(int depth)
    {
        int result = -1;
        while (!at_end() && peek() != '|' && peek() != ')') {
            const int piece = repetition(depth);
            if (failed()) {
                return -1;
            }
            result = join(node_kind::concat, result, piece);
        }
        return result;
    }

    constexpr int repetition(int depth)
    {
        int operand = atom(depth);
        while (!failed() && !at_end()) {
            const int c = peek();
            if (c == '*' || c == '+' || c == '?') {
                ++pos_;
                operand =
                    add({node_kind::repeat, operand, -1, {}, c == '+' ? 1 : 0, c == '?' ? 1 : -1});
            } else if (c == '{') {
                operand = counted(operand);
            } else {
                break;
            }
        }
        return failed() ? -1 : operand;
    }

    // A count in braces after an operand: {n}, {n,} or {n,m}.
    constexpr int counted(int operand)
    {
        const std::size_t open = pos_++;
        if (!at_end() && (is_alpha(peek()) || peek() == '_')) {
            return fail(open, message::named_definition);
        }
        int min = 0;
        if (!read_count(min)) {
            return -1;
        }
        int max = min;
        if (!at_end() && peek() == ',') {
            ++pos_;
            max = -1;
            if (!at_end() && is_digit(peek()) && !read_count(max)) {
                return -1;
            }
        }
        if (at_end()) {
            return fail(open, message::unmatched_open_brace);
        }
        if (peek() != '}') {
            return fail(pos_, message::bad_count);
        }
        ++pos_;
        if (max != -1 && max < min) {
            return fail(open, message::counts_reversed);
        }
        return add({node_kind::repeat, operand, -1, {}, min, max});
    }

    constexpr bool read_count(int &value)
    {
        if (at_end()) {
            fail(pos_ - 1, message::unmatched_open_brace);
            return false;
        }
        if (!is_digit(peek())) {
            fail(pos_, message::bad_count);
            return false;
        }
        const std::size_t start = pos_;
        value = 0;
        while (!at_end() && is_digit(peek())) {
            value = value * 10 + (peek() - '0');
            ++pos_;
            if (value > max_repeat_count) {
                fail(start, message::count_over_255);
                return false;
            }
        }
        return true;
    }

    constexpr int atom(int depth)
    {
        const std::size_t at = pos_;
        const int c = peek();
        switch (c) {
        case '(': {
            if (depth + 1 > max_group_depth) {
                return fail(at, message::too_deep);
            }
            ++pos_;
            const int inner = alternation(depth + 1);
            if (failed()) {
                return -1;
            }
            if (at_end() || inner < 0) {
                return fail(at, message::unmatched_open_paren);
            }
            ++pos_;  // ')'
            return inner;
        }
        case '[':
            return bracket();
        case '"':
            return quoted();
        case '.':
            ++pos_;
            if (utf8_) {
                code_point_set s;
                s.add_range(0, '\n' - 1);
                s.add_range('\n' + 1, max_code_point);
                return code_points(s, at);
            }
            return add_bytes([] {
                byte_set s = all_bytes();
                s.words[0] &= ~(std::uint64_t{1} << '\n');
                return s;
            }());
        case '\\': {
            if (utf8_ && pos_ + 1 < text_.size() &&
                (text_[pos_ + 1] == 'u' || text_[pos_ + 1] == 'p' || text_[pos_ + 1] == 'P')) {
                return utf8_escape();
            }
            const int byte = escape();
            if (failed()) {
                return -1;
            }
            byte_set s;
            s.add(byte);
            return add_bytes(s);
        }
        case ']':
            return fail(at, message::unmatched_close_bracket);
        case '}':
            return fail(at, message::unmatched_close_brace);
        case '{':
            if (pos_ + 1 < text_.size() &&
                (is_alpha(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '_')) {
                return fail(at, message::named_definition);
            }
            return fail(at, message::nothing_to_repeat);
        case '*':
        case '+':
        case '?':
            return fail(at, message::nothing_to_repeat);
        case '^':
            return fail(at, message::anchor_reserved);
        case '$':
            return fail(at, message::dollar_reserved);
        case '/':
            return fail(at, message::slash_reserved);
        default: {
            if (utf8_ && c >= continuation_base) {
                const code_point_read r = read_literal_character(text_, pos_);
                if (r.fault != nullptr) {
                    return fail(at, r.fault);
                }
                pos_ = r.end;
                return add_character(r.value);
            }
            ++pos_;
            byte_set s;
            s.add(c);
            return add_bytes(s);
        }
        }
    }

    // An escape at pos_ (the backslash); returns its byte value and moves past it.
    constexpr int escape()
    {
        const std::size_t at = pos_++;
        if (at_end()) {
            fail(at, message::trailing_backslash);
            return 0;
        }
        const int c = peek();
        ++pos_;
        switch (c) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        case 'f':
            return '\f';
        case 'v':
            return '\v';
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'x': {
            if (pos_ + 2 > text_.size() || !is_xdigit(peek()) ||
                !is_xdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
                fail(at, message::bad_hex_escape);
                return 0;
            }
            const int value =
                hex_value(peek()) * 16 + hex_value(static_cast<unsigned char>(text_[pos_ + 1]));
            pos_ += 2;
            return value;
        }
        default:
            break;
        }
        if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int n = 1; n < 3 && !at_end() && peek() >= '0' && peek() <= '7'; ++n) {
                value = value * 8 + (peek() - '0');
                ++pos_;
            }
            if (value > 255) {
                fail(at, message::octal_over_255);
                return 0;
            }
            return value;
        }
        if (is_punct(c) || is_blank(c)) {
            return c;
        }
        fail(at, message::unknown_escape);
        return 0;
    }

    // A literal string at pos_ (the opening quote): the concatenation of its bytes.
    constexpr int quoted()
    {
        const std::size_t open = pos_++;
        int result = -1;
        while (!at_end() && peek() != '"') {
            if (utf8_ && (peek() >= continuation_base ||
                          (peek() == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == 'u'))) {
                const code_point_read r = peek() == '\\' ? read_code_point_escape(text_, pos_)
                                                         : read_literal_character(text_, pos_);
                if (r.fault != nullptr) {
                    return fail(pos_, r.fault);
                }
                pos_ = r.end;
                result = join(node_kind::concat, result, add_character(r.value));
                continue;
            }
            int byte = peek();
            if (byte == '\\') {
                byte = escape();
                if (failed()) {
                    return -1;
                }
            } else {
                ++pos_;
            }
            byte_set s;
            s.add(byte);
            result = join(node_kind::concat, result, add_bytes(s));
        }
        if (at_end()) {
            return fail(open, message::unterminated_string);
        }
        ++pos_;
        if (result < 0) {
            return fail(open, message::empty_string);
        }
        return result;
    }

    // A named class "[:name:]" at pos_; adds its bytes to s. Returns false (and leaves pos_) when
    // the bytes at pos_ are not "[:".
    constexpr bool named_class(byte_set &s)
    {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != ':') {
            return false;
        }
        const std::size_t at = pos_;
        const std::size_t close = text_.find(":]", pos_ + 2);
        if (close == std::string_view::npos) {
            fail(at, message::unknown_class);
            return true;
        }
        const std::string_view name = text_.substr(pos_ + 2, close - pos_ - 2);
        bool (*test)(int) = nullptr;
        if (name == "alpha") {
            test = is_alpha;
        } else if (name == "digit") {
            test = is_digit;
        } else if (name == "alnum") {
            test = [](int c) { return is_alpha(c) || is_digit(c); };
        } else if (name == "upper") {
            test = is_upper;
        } else if (name == "lower") {
            test = is_lower;
        } else if (name == "space") {
            test = is_space;
        } else if (name == "xdigit") {
            test = is_xdigit;
        } else if (name == "punct") {
            test = is_punct;
        } else if (name == "print") {
            test = is_print;
        } else if (name == "cntrl") {
            test = is_cntrl;
        } else if (name == "blank") {
            test = is_blank;
        } else if (name == "graph") {
            test = is_graph;
        } else {
            fail(at, message::unknown_class);
            return true;
        }
        for (int b = 0; b < 128; ++b) {
            if (test(b)) {
                s.add(b);
            }
        }
        pos_ = close + 2;
        return true;
    }

    // One byte of a set at pos_, an escape or a plain byte; -1 after a fault.
    constexpr int set_byte()
    {
        if (peek() == '\\') {
            const int b = escape();
            return failed() ? -1 : b;
        }
        return static_cast<unsigned char>(text_[pos_++]);
    }

    // A byte set at pos_ (the opening bracket).
    constexpr int bracket()
    {
        if (utf8_) {
            return code_point_bracket();
        }
        const std::size_t open = pos_++;
        bool negated = false;
        if (!at_end() && peek() == '^') {
            negated = true;
            ++pos_;
        }
        byte_set s;
        bool first = true;
        for (;;) {
            if (at_end()) {
                return fail(open, message::unmatched_open_bracket);
            }
            const int c = peek();
            if (c == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            if (c == '[' && named_class(s)) {
                if (failed()) {
                    return -1;
                }
                if (!at_end() && peek() == '-' && pos_ + 1 < text_.size() &&
                    text_[pos_ + 1] != ']') {
                    return fail(pos_, message::bad_range);
                }
                continue;
            }
            const std::size_t low_at = pos_;
            const int low = set_byte();
            if (low < 0) {
                return -1;
            }
            // A '-' stands for itself first, last, or right after a range.
            if (!at_end() && peek() == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] != ']') {
                ++pos_;
                if (peek() == '[' && pos_ + 1 < text_.size() && text_[pos_ + 1] == ':') {
                    return fail(pos_, message::bad_range);
                }
                const int high = set_byte();
                if (high < 0) {
                    return -1;
                }
                if (high < low) {
                    return fail(low_at, message::reversed_range);
                }
                s.add_range(low, high);
            } else {
                s.add(low);
            }
        }
        if (negated) {
            s = s.complement();
        }
        if (s.empty()) {
            return fail(open, message::empty_set);
        }
        return add_bytes(s);
    }

    // UTF-8 mode (utf8_pattern.hpp has what it reads and builds).

    // The bytes of c's UTF-8 form, one after the other.
    constexpr int add_character(char32_t c)
    {
        unsigned char form[4]{};
        const int length = encode_utf8(c, form);
        int result = -1;
        for (int k = 0; k < length; ++k) {
            byte_set s;
            s.add(form[k]);
            result = join(node_kind::concat, result, add_bytes(s));
        }
        return result;
    }

    // One UTF-8 sequence of a code point of s; a fault at the pattern's byte at when there is
    // none.
    constexpr int code_points(const code_point_set &s, std::size_t at)
    {
        ranges_used_ += static_cast<int>(s.ranges().size());
        if (budget_.max_ranges >= 0 && ranges_used_ > budget_.max_ranges) {
            over_budget_ = true;
            fault_ = {0, budget_.fault};
            return -1;
        }
        const int root = add_code_points(tree_, s);
        return root < 0 ? fail(at, message::empty_code_point_set) : root;
    }

    // \u{X...}, \p{Name} or \P{Name} at pos_.
    constexpr int utf8_escape()
    {
        const std::size_t at = pos_;
        if (text_[pos_ + 1] == 'u') {
            const code_point_read r = read_code_point_escape(text_, pos_);
            if (r.fault != nullptr) {
                return fail(at, r.fault);
            }
            pos_ = r.end;
            return add_character(r.value);
        }
        const property_read r = read_property(text_, pos_);
        if (r.fault != nullptr) {
            return fail(at, r.fault);
        }
        pos_ = r.end;
        return code_points(r.set, at);
    }

    // One code point of a set at pos_, a character or an escape of one, or a byte over 0x7f
    // written as an escape (is_byte set); -1 after a fault.
    constexpr long set_code_point(bool &is_byte)
    {
        const std::size_t at = pos_;
        is_byte = false;
        if (peek() == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == 'u') {
            const code_point_read r = read_code_point_escape(text_, pos_);
            if (r.fault != nullptr) {
                return fail(at, r.fault);
            }
            pos_ = r.end;
            return static_cast<long>(r.value);
        }
        if (peek() >= continuation_base) {
            const code_point_read r = read_literal_character(text_, pos_);
            if (r.fault != nullptr) {
                return fail(at, r.fault);
            }
            pos_ = r.end;
            return static_cast<long>(r.value);
        }
        const int b = set_byte();
        is_byte = b >= continuation_base;
        return b;
    }

    constexpr bool at_property() const
    {
        return !at_end() && peek() == '\\' && pos_ + 1 < text_.size() &&
               (text_[pos_ + 1] == 'p' || text_[pos_ + 1] == 'P');
    }

    // A set of code points at pos_ (the opening bracket), read as bracket reads a byte set. A
    // set whose members are all bytes over 0x7f, written as escapes, is a byte set as in byte
    // mode, for rules that take bytes that are not UTF-8.
    constexpr int code_point_bracket()
    {
        const std::size_t open = pos_++;
        bool negated = false;
        if (!at_end() && peek() == '^') {
            negated = true;
            ++pos_;
        }
        code_point_set s;
        byte_set bytes;
        bool any_code_point = false;
        bool any_byte = false;
        bool first = true;
        auto range_follows = [&] {
            return !at_end() && peek() == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] != ']';
        };
        for (;;) {
            if (at_end()) {
                return fail(open, message::unmatched_open_bracket);
            }
            const int c = peek();
            if (c == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            byte_set ascii;
            if (c == '[' && named_class(ascii)) {
                if (failed()) {
                    return -1;
                }
                if (range_follows()) {
                    return fail(pos_, message::bad_range);
                }
                for (int b = 0; b < continuation_base; ++b) {
                    if (ascii.has(b)) {
                        s.add(static_cast<char32_t>(b));
                    }
                }
                any_code_point = true;
                continue;
            }
            if (at_property()) {
                const property_read r = read_property(text_, pos_);
                if (r.fault != nullptr) {
                    return fail(pos_, r.fault);
                }
                pos_ = r.end;
                if (range_follows()) {
                    return fail(pos_, message::range_of_property);
                }
                s |= r.set;
                any_code_point = true;
                continue;
            }
            const std::size_t low_at = pos_;
            bool low_is_byte = false;
            const long low = set_code_point(low_is_byte);
            if (low < 0) {
                return -1;
            }
            long high = low;
            if (range_follows()) {
                ++pos_;
                if (peek() == '[' && pos_ + 1 < text_.size() && text_[pos_ + 1] == ':') {
                    return fail(pos_, message::bad_range);
                }
                if (at_property()) {
                    return fail(pos_, message::range_of_property);
                }
                bool high_is_byte = false;
                high = set_code_point(high_is_byte);
                if (high < 0) {
                    return -1;
                }
                if (high_is_byte != low_is_byte) {
                    return fail(low_at, message::bytes_and_code_points);
                }
                if (high < low) {
                    return fail(low_at, message::reversed_range);
                }
            }
            if (low_is_byte) {
                bytes.add_range(static_cast<int>(low), static_cast<int>(high));
                any_byte = true;
            } else {
                s.add_range(static_cast<char32_t>(low), static_cast<char32_t>(high));
                any_code_point = true;
            }
        }
        if (any_byte) {
            if (any_code_point) {
                return fail(open, message::bytes_and_code_points);
            }
            return add_bytes(negated ? bytes.complement() : bytes);
        }
        if (negated) {
            s = s.complement();
        }
        return code_points(s, open);
    }
};

}  // namespace detail

struct parsed_pattern {
    syntax_tree tree;
    parse_fault fault;
    int code_point_ranges = 0;  // the ranges its sets of code points took
    bool over_budget = false;   // more of them than the budget: fault holds the budget's message
};

constexpr parsed_pattern parse_pattern(std::string_view text, encoding how = encoding::bytes,
                                       code_point_budget budget = {})
{
    detail::pattern_parser p(text, how, budget);
    syntax_tree tree = p.parse();
    return {tree, p.fault(), p.code_point_ranges(), p.over_budget()};
}

// The trees of a rule list, rule i + 1 being trees[i], or the first rule's syntax fault. The
// budget holds for the code-point ranges of all the rules together; past it, the fault is the
// budget's, on rule 0.
struct parsed_rules {
    std::vector<syntax_tree> trees;
    diagnostic fault;  // message null: none
};

constexpr parsed_rules parse_rules(std::span<const std::string_view> patterns,
                                   encoding how = encoding::bytes, code_point_budget budget = {})
{
    parsed_rules out;
    int ranges_used = 0;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        code_point_budget left = budget;
        if (budget.max_ranges >= 0) {
            left.max_ranges = budget.max_ranges - ranges_used;
        }
        parsed_pattern p = parse_pattern(patterns[i], how, left);
        ranges_used += p.code_point_ranges;
        if (p.over_budget) {
            out.fault = {0, 0, p.fault.message, 0};
            return out;
        }
        if (p.fault.message != nullptr) {
            out.fault = {static_cast<int>(i) + 1, p.fault.offset, p.fault.message, 0};
            return out;
        }
        out.trees.push_back(static_cast<syntax_tree &&>(p.tree));
    }
    return out;
}

}  // namespace tablescan::rules

#endif
