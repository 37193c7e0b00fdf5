// The parse pass: each pattern's bytes into a syntax tree, or the first fault with its rule and
// offset.
//
// Precedence, tightest first: the atoms (a byte, an escape, ".", "[...]", "\"...\"", "( )",
// "(?i: )", "{name}"); the repetitions "*", "+", "?", "{n}", "{n,}", "{n,m}" after an atom or
// another repetition; concatenation; "|". "{name}" stands for the named definition's pattern as
// a group; "(?i:r)" matches r with ASCII letters of either case, and "(?i)" at the start of a
// pattern does so for the whole pattern.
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

// Upper bound of n and m in {n,m}. read_count tests it after each digit, so its int never goes
// past 255 * 10 + 9 = 2559, however many digits the pattern has. The text of count_over_255 names
// the number too and has to change with it.
inline constexpr int max_repeat_count = 255;
// Nodes of one pattern's tree with the definitions it uses copied in, so that definitions that
// use one another twice over cannot grow a tree without bound.
inline constexpr std::size_t max_nodes = 100000;
// Deepest nesting of "(" that atom accepts: 32 groups pass, the 33rd is a fault. It bounds the
// recursion from alternation through concatenation, repetition and atom back to alternation. The
// groups inside a definition do not count where it is used, since its tree is copied in already
// parsed. The text of too_deep repeats the number.
inline constexpr int max_group_depth = 32;

namespace message {
inline constexpr const char *const empty_alternative = "empty alternative";
// Given with offset 0, since there is no byte to point at: for "", "^", "(?i)" and "^(?i)".
inline constexpr const char *const empty_pattern = "empty pattern";
inline constexpr const char *const empty_group = "empty group \"()\"";
inline constexpr const char *const empty_string = "empty literal string \"\"";
inline constexpr const char *const unmatched_close_paren = "unmatched ')'";
inline constexpr const char *const unmatched_close_bracket = "unmatched ']'";
inline constexpr const char *const unmatched_close_brace = "unmatched '}'";
inline constexpr const char *const unmatched_open_paren = "unmatched '('";
inline constexpr const char *const unmatched_open_bracket = "unmatched '['";
inline constexpr const char *const unterminated_string = "unterminated literal string";
inline constexpr const char *const star_with_nothing_before =
    "'*' with nothing before it repeats nothing: to match a '*', write \\* or \"*\"";
inline constexpr const char *const plus_with_nothing_before =
    "'+' with nothing before it repeats nothing: to match a '+', write \\+ or \"+\"";
inline constexpr const char *const question_with_nothing_before =
    "'?' with nothing before it repeats nothing: to match a '?', write \\? or \"?\"";
inline constexpr const char *const brace_with_nothing_before =
    "'{' with nothing before it repeats nothing: to match a '{', write \\{ or \"{\"";
inline constexpr const char *const anchor_reserved =
    "'^' matches at a line start only first in a pattern: to match a '^', write \\^ or \"^\"";
inline constexpr const char *const dollar_reserved =
    "'$' matches before a newline only last in a pattern: to match a '$', write \\$ or \"$\"";
inline constexpr const char *const slash_reserved =
    "'/' starts trailing context once, outside groups: to match a '/', write \\/ or \"/\"";
inline constexpr const char *const nothing_after_slash =
    "nothing after '/': trailing context is a pattern that must follow";
inline constexpr const char *const empty_head =
    "the part before the trailing context matches the empty string: the scanner would loop on "
    "it";
inline constexpr const char *const variable_trailing_context =
    "trailing context where both parts vary in length: give the part before or after '/' a "
    "fixed length";
inline constexpr const char *const trailing_context_in_definition =
    "'^', '/' and a final '$' belong to rules, not to definitions";
inline constexpr const char *const unknown_definition =
    "{name} names no definition: define it before the patterns that use it";
inline constexpr const char *const definition_used_before =
    "{name} is defined only after this use: move its definition before it";
inline constexpr const char *const definition_cycle =
    "a definition uses itself: definitions may use only those before them, so no cycle";
// The 100000 is max_nodes; a caller that passes another node_limit gets the same text.
inline constexpr const char *const too_many_nodes =
    "too large with its definitions written out (over 100000 nodes): split the pattern";
inline constexpr const char *const definition_twice = "a second definition of the same name";
inline constexpr const char *const bad_definition_name =
    "a definition's name is a letter or '_', then letters, digits or '_': {name}";
inline constexpr const char *const unmatched_definition_brace =
    "unmatched '{' of a definition's name: write {name}";
inline constexpr const char *const inline_flags =
    "only (?i:...) and (?i) at the start of a pattern are supported, for ASCII letters of "
    "either case; to match '(?', write \\(\\?";
inline constexpr const char *const digit_escape = "\\d is not supported: write [0-9]";
inline constexpr const char *const not_digit_escape = "\\D is not supported: write [^0-9]";
inline constexpr const char *const word_escape = "\\w is not supported: write [A-Za-z0-9_]";
inline constexpr const char *const not_word_escape = "\\W is not supported: write [^A-Za-z0-9_]";
inline constexpr const char *const space_escape =
    "\\s is not supported: write [[:space:]] (blank, \\t, \\n, \\v, \\f, \\r)";
inline constexpr const char *const not_space_escape = "\\S is not supported: write [^[:space:]]";
inline constexpr const char *const property_escape =
    "\\p{...} and \\P{...} are read in UTF-8 mode only: put a line %utf8 before the rules of "
    "a rules file, or static constexpr bool utf8 = true; in a compile-time rule list";
inline constexpr const char *const code_point_escape =
    "\\u{...} is read in UTF-8 mode only: put a line %utf8 before the rules of a rules file, "
    "or static constexpr bool utf8 = true; in a compile-time rule list";
// "[:name:]" outside a byte set, for each class name: what to write instead.
struct class_outside_set {
    // The bare name; bracket compares the "[:" and ":]" around it separately.
    std::string_view name;
    const char *message;
};
// A class added to named_class needs an entry here too, or "[:name:]" written alone is read as a
// plain set of ':' and the name's letters.
inline constexpr class_outside_set class_outside_set_of[] = {
    {"alpha", "[:alpha:] outside a byte set is the set of its letters: write [[:alpha:]]"},
    {"digit", "[:digit:] outside a byte set is the set of its letters: write [[:digit:]]"},
    {"alnum", "[:alnum:] outside a byte set is the set of its letters: write [[:alnum:]]"},
    {"upper", "[:upper:] outside a byte set is the set of its letters: write [[:upper:]]"},
    {"lower", "[:lower:] outside a byte set is the set of its letters: write [[:lower:]]"},
    {"space", "[:space:] outside a byte set is the set of its letters: write [[:space:]]"},
    {"xdigit", "[:xdigit:] outside a byte set is the set of its letters: write [[:xdigit:]]"},
    {"punct", "[:punct:] outside a byte set is the set of its letters: write [[:punct:]]"},
    {"print", "[:print:] outside a byte set is the set of its letters: write [[:print:]]"},
    {"cntrl", "[:cntrl:] outside a byte set is the set of its letters: write [[:cntrl:]]"},
    {"blank", "[:blank:] outside a byte set is the set of its letters: write [[:blank:]]"},
    {"graph", "[:graph:] outside a byte set is the set of its letters: write [[:graph:]]"},
};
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

// "unknown escape \\c" for each letter and digit c that starts no escape; the others have no
// name of their own.
inline constexpr const char *const unknown_escape_of[] = {
    "unknown escape \\A", "unknown escape \\B", "unknown escape \\C", "unknown escape \\D",
    "unknown escape \\E", "unknown escape \\F", "unknown escape \\G", "unknown escape \\H",
    "unknown escape \\I", "unknown escape \\J", "unknown escape \\K", "unknown escape \\L",
    "unknown escape \\M", "unknown escape \\N", "unknown escape \\O", "unknown escape \\P",
    "unknown escape \\Q", "unknown escape \\R", "unknown escape \\S", "unknown escape \\T",
    "unknown escape \\U", "unknown escape \\V", "unknown escape \\W", "unknown escape \\X",
    "unknown escape \\Y", "unknown escape \\Z", "unknown escape \\a", "unknown escape \\b",
    "unknown escape \\c", "unknown escape \\d", "unknown escape \\e", "unknown escape \\f",
    "unknown escape \\g", "unknown escape \\h", "unknown escape \\i", "unknown escape \\j",
    "unknown escape \\k", "unknown escape \\l", "unknown escape \\m", "unknown escape \\n",
    "unknown escape \\o", "unknown escape \\p", "unknown escape \\q", "unknown escape \\r",
    "unknown escape \\s", "unknown escape \\t", "unknown escape \\u", "unknown escape \\v",
    "unknown escape \\w", "unknown escape \\x", "unknown escape \\y", "unknown escape \\z",
    "unknown escape \\8", "unknown escape \\9",
};

// Picks the text by arithmetic on the table's order: 'A' to 'Z' at 0 to 25, 'a' to 'z' at 26 to
// 51, then the two digits. The table therefore has entries even for letters that do start an
// escape, such as \n; dropping one would shift those after it.
constexpr const char *unknown_escape_message(int c)
{
    if (c >= 'A' && c <= 'Z') {
        return unknown_escape_of[c - 'A'];
    }
    if (c >= 'a' && c <= 'z') {
        return unknown_escape_of[26 + c - 'a'];
    }
    if (c == '8' || c == '9') {
        // '8' gives 52 + 0 and '9' gives 52 + 1, the last two entries. '0' to '7' start octal
        // escapes, so escape() never asks for them.
        return unknown_escape_of[52 + c - '8'];
    }
    return unknown_escape;
}

}  // namespace message

// There is a fault exactly when message is not null. The offset alone does not tell, since an
// empty pattern or a spent budget is a fault with offset 0.
struct parse_fault {
    int offset = 0;  // from 1; 0: none
    const char *message = nullptr;
    bool too_many_nodes = false;  // the fault is the node limit
};

namespace detail {

// These tests take a byte as an int from 0 to 255 and know ASCII alone. Being constexpr and
// independent of the locale, unlike the functions of <cctype>, they let a pattern be parsed at
// compile time with the same result as at run time.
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
// '\t' to '\r' are the codes 9 to 13: \t, \n, \v, \f and \r.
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
// What is left of 0x21 to 0x7e without letters and digits. escape() relies on it as well: a
// backslash before one of these bytes stands for the byte itself.
constexpr bool is_punct(int c)
{
    return is_graph(c) && !is_alpha(c) && !is_digit(c);
}
constexpr bool is_cntrl(int c)
{
    return c < 0x20 || c == 0x7f;
}
// c must be a hex digit, which escape() checks first. Setting bit 0x20 turns 'A' to 'F' into 'a'
// to 'f': 'F' is 0x46, becomes 0x66 and gives 5 + 10 = 15.
constexpr int hex_value(int c)
{
    return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// What a pattern may use of the named definitions: the trees of those it may use (the ones
// before it), the names of all, and the number of the definition being parsed (from 0; -1 for
// a rule).
struct definition_scope {
    // A name found at an index at or past trees.size() has no tree yet, which is how definition()
    // tells a later definition from an unknown one. The spans own nothing, so the vectors behind
    // them must not change while a parser uses them.
    std::span<const syntax_tree> trees;
    std::span<const std::string_view> names;
    int self = -1;
    std::size_t node_limit = max_nodes;  // nodes a tree may reach with its definitions copied in
};

// The set matching letters of either case: a letter where the set has either case of it, or
// for a negated set, where it has both (so that (?i:[^a]) matches neither a nor A).
constexpr byte_set with_either_case(const byte_set &s, bool negated)
{
    byte_set out;
    for (int b = 0; b < 256; ++b) {
        // Clearing 0x20 maps 'a' (0x61) to 'A' (0x41), so both cases of a letter ask the same two
        // bits and the result holds both or neither.
        const int upper = is_alpha(b) ? (b & ~0x20) : b;
        // A negated set arrives as its complement: that of [^a] has 'A' but not 'a', and taking
        // either case would bring 'a' back.
        const bool has = is_alpha(b) ? (negated ? s.has(upper) && s.has(upper | 0x20)
                                                : s.has(upper) || s.has(upper | 0x20))
                                     : s.has(b);
        if (has) {
            out.add(b);
        }
    }
    return out;
}

// A recursive descent parser with one method per precedence level: alternation calls
// concatenation, which calls repetition, which calls atom, and atom calls alternation again for a
// group. Each returns the index of its subtree's root in tree_, or -1. They share pos_ and fault_,
// so after a call failed() has to be checked before the parse goes on. An object parses one
// pattern, once.
class pattern_parser {
  public:
    // Keeps views of the text and of the scope's spans, so what they view must outlive the parser.
    constexpr explicit pattern_parser(std::string_view text, definition_scope scope = {},
                                      encoding how = encoding::bytes, code_point_budget budget = {})
        : text_(text), scope_(scope), utf8_(how == encoding::utf8), budget_(budget)
    {
    }

    // The tree of the whole pattern; fault() tells whether it is valid.
    constexpr syntax_tree parse()
    {
        // '^' is taken off before the grammar sees it, and offset_ makes up for it in reported
        // offsets: in "^a)" the ')' has index 1 in the shortened text and is reported at 1 + 1 + 1
        // = 3. A second '^' reaches atom and is a fault there.
        if (text_.starts_with("^")) {
            line_start_ = true;
            text_.remove_prefix(1);
            offset_ = 1;
            if (text_.empty()) {
                fault_ = {0, message::empty_pattern};
                return tree_;
            }
        }
        // Tested after '^' is gone, so "^(?i)a" works. Groups add and take away their own 1, so
        // fold_ stays at 1 or more to the end of the pattern, trailing context included.
        if (text_.starts_with("(?i)")) {
            pos_ = 4;
            fold_ = 1;
            if (at_end()) {
                fault_ = {0, message::empty_pattern};
                return tree_;
            }
        }
        tree_.root = alternation(0);
        // At depth 0 alternation stops at '/' or a final '$' without a fault, and the root then
        // holds the whole head: "a|b/c" has the head "a|b".
        if (!failed() && !at_end() && (peek() == '/' || final_dollar())) {
            trailing_context();
        }
        if (!failed() && pos_ < text_.size()) {
            // alternation stops only at ')' when not inside a group.
            fail(pos_, message::unmatched_close_paren);
        }
        return tree_;
    }
    // These accessors return what parse() left behind and mean nothing before it has run.
    constexpr parse_fault fault() const { return fault_; }
    constexpr bool line_start() const { return line_start_; }
    constexpr int trail() const { return trail_; }
    // The code-point ranges the pattern's sets took, and whether they were more than the budget.
    constexpr int code_point_ranges() const { return ranges_used_; }
    constexpr bool over_budget() const { return over_budget_; }

  private:
    std::string_view text_;
    definition_scope scope_;
    bool utf8_ = false;  // UTF-8 mode: characters, sets of code points, \u{} and \p{}
    code_point_budget budget_;
    int ranges_used_ = 0;
    bool over_budget_ = false;
    bool line_start_ = false;  // the pattern started with '^', which text_ no longer holds
    int trail_ = 0;            // trailing context: > 0 its fixed length, < 0 minus the head's
    int offset_ = 0;           // the bytes before text_ in the pattern
    // Index in text_ of the next byte to read. A method that succeeds leaves it just past what it
    // took.
    std::size_t pos_ = 0;
    int fold_ = 0;  // inside this many case-insensitive groups
    // Nodes refer to one another by index, so the vector may move its storage as it grows.
    syntax_tree tree_;
    parse_fault fault_;

    constexpr bool failed() const { return fault_.message != nullptr; }
    // Keeps the first fault and ignores later ones, so a caller may report a more general fault
    // without hiding the cause. It turns the index at into an offset from 1 in the pattern as
    // written. The -1 lets a method that returns a node end with "return fail(...)".
    constexpr int fail(std::size_t at, const char *why)
    {
        if (!failed()) {
            fault_ = {static_cast<int>(at) + 1 + offset_, why};
        }
        return -1;
    }
    constexpr bool at_end() const { return pos_ >= text_.size(); }
    // Needs !at_end(). The cast gives bytes over 0x7f as 128 to 255 and not as negative numbers,
    // so that they can be compared and put into a set.
    constexpr int peek() const { return static_cast<unsigned char>(text_[pos_]); }
    // Returns the new node's index. Operands are added before the node that joins or repeats them,
    // so their indexes are known by then.
    constexpr int add(syntax_node n)
    {
        tree_.nodes.push_back(n);
        return static_cast<int>(tree_.nodes.size()) - 1;
    }
    // s is the set as it is to match, with the complement already taken where negated is true. The
    // flag goes into the node as well, because definition() may have to widen the set later, when
    // the definition is used inside "(?i:...)".
    constexpr int add_bytes(const byte_set &s, bool negated = false)
    {
        return add({node_kind::bytes, -1, -1, fold_ > 0 ? with_either_case(s, negated) : s, 0, 0,
                    negated});
    }
    // Decides what '{' means: before a letter or '_' it opens a definition's name, otherwise a
    // count. So "a{2}" repeats a, while "a{b}" is a followed by the definition b.
    constexpr bool name_start_at(std::size_t i) const
    {
        return i < text_.size() &&
               (is_alpha(static_cast<unsigned char>(text_[i])) || text_[i] == '_');
    }
    // A left of -1 means nothing has been read yet, so a single operand gets no extra node.
    // Further ones nest to the left: "abc" becomes concat(concat(a, b), c).
    constexpr int join(node_kind kind, int left, int right)
    {
        return left < 0 ? right : add({kind, left, right, {}, 0, 0});
    }

    // Reads branches up to the end, a ')' or, at depth 0, a trailing context, and leaves that byte
    // for the caller. A branch of -1 without a fault is an empty one; the tests below sort out
    // which message and offset it gets, so their order matters.
    constexpr int alternation(int depth)
    {
        int result = -1;
        for (;;) {
            // Inside a group or after a '|', the byte before start is the '(' , ':' or '|' that
            // opened this branch, which is where an empty one is reported.
            const std::size_t start = pos_;
            const int branch = concatenation(depth);
            if (failed()) {
                return -1;
            }
            if (branch < 0) {
                // Once a branch has been read, as in "a|/b", this is an empty alternative and not
                // an empty head, and it goes on to the last return.
                if (depth == 0 && result < 0 && !at_end() && (peek() == '/' || final_dollar())) {
                    return fail(pos_, message::empty_head);
                }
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
                    // For "()" start is 1, so the fault falls on the '('; for "(?i:)" it falls on
                    // the ':'.
                    return fail(start - 1, message::empty_group);
                }
                // "a||b" is reported at the second '|', where pos_ stands; "a|" and "(a|)" at the
                // '|' before the empty branch. start - 1 cannot wrap: an empty branch at index 0
                // either stands at a '|' or has been reported above.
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

    // A '$' that ends the pattern: trailing context of a newline.
    constexpr bool final_dollar() const { return peek() == '$' && pos_ + 1 == text_.size(); }

    // The trailing context at pos_, '/' and a pattern or a final '$', after the head parsed into
    // the root: the root becomes head and context, and trail_ tells how much of a match is the
    // token.
    constexpr void trailing_context()
    {
        // Kept for the faults found only after the context has been read, which are reported at
        // its '/' or '$'.
        const std::size_t at = pos_;
        int context = -1;
        if (peek() == '$') {
            ++pos_;
            byte_set newline;
            newline.add('\n');
            context = add({node_kind::bytes, -1, -1, newline, 0, 0, false});
        } else {
            ++pos_;
            if (at_end()) {
                fail(at, message::nothing_after_slash);
                return;
            }
            context = alternation(0);
            if (failed()) {
                return;
            }
            // The context was read at depth 0, so it stops at another '/' or a final '$' as the
            // head does. A pattern has room for one trailing context, so "a/b/c" and "a/b$" are
            // faults.
            if (!at_end() && (peek() == '/' || peek() == '$')) {
                fail(pos_, peek() == '/' ? message::slash_reserved : message::dollar_reserved);
                return;
            }
        }
        // Comes before the lengths are used: with an empty head ruled out, a fixed head length is
        // at least 1, so -head_length below cannot be 0 and look like no trailing context.
        if (can_be_empty(tree_.root)) {
            fail(at, message::empty_head);
            return;
        }
        const int context_length = fixed_length(context);
        const int head_length = fixed_length(tree_.root);
        if (context_length < 0 && head_length < 0) {
            fail(at, message::variable_trailing_context);
            return;
        }
        // The context's length is preferred when both are fixed. "a+/bc" gives 2, the bytes to
        // give back after a match; "ab/c+" gives -2, a token of two bytes; "a+$" gives 1 for the
        // newline.
        trail_ = context_length >= 0 ? context_length : -head_length;
        // The context has to be matched as well, so it joins the tree although it is not part of
        // the token.
        tree_.root = join(node_kind::concat, tree_.root, context);
    }

    // The length of every string subtree n matches, or -1 where they differ.
    constexpr int fixed_length(int n) const
    {
        // The reference stays valid because nothing adds nodes during this walk.
        const syntax_node &node = tree_.nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
        case node_kind::bytes:
            return 1;
        case node_kind::concat: {
            const int a = fixed_length(node.left);
            const int b = fixed_length(node.right);
            return a < 0 || b < 0 ? -1 : a + b;
        }
        case node_kind::alternation: {
            const int a = fixed_length(node.left);
            // Two sides that both vary compare equal as -1 and give -1, so they need no test of
            // their own. "ab|cd" gives 2 and "a|bc" gives -1.
            return a == fixed_length(node.right) ? a : -1;
        }
        case node_kind::repeat: {
            const int a = fixed_length(node.left);
            // Only an exact count keeps a length: "(ab){3}" gives 2 * 3 = 6, while '*' and '+'
            // have a max of -1, which differs from their min.
            return a < 0 || node.max != node.min ? -1 : a * node.min;
        }
        }
        return -1;
    }

    // Whether subtree n matches the empty string. '*', '?' and a count from 0 have a min of 0;
    // "(a?){3}" has a min of 3 but is empty through its operand.
    constexpr bool can_be_empty(int n) const
    {
        const syntax_node &node = tree_.nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
        case node_kind::bytes:
            return false;
        case node_kind::concat:
            return can_be_empty(node.left) && can_be_empty(node.right);
        case node_kind::alternation:
            return can_be_empty(node.left) || can_be_empty(node.right);
        case node_kind::repeat:
            return node.min == 0 || can_be_empty(node.left);
        }
        return false;
    }

    // Joins pieces until it meets something a caller must deal with: the end, '|', ')' or, at
    // depth 0, a trailing context. Inside a group '/' and '$' do not stop it, so atom reports
    // them. It returns -1 without a fault when there is no piece at all, and alternation decides
    // what that means.
    constexpr int concatenation(int depth)
    {
        int result = -1;
        while (!at_end() && peek() != '|' && peek() != ')' &&
               !(depth == 0 && (peek() == '/' || final_dollar()))) {
            const int piece = repetition(depth);
            if (failed()) {
                return -1;
            }
            result = join(node_kind::concat, result, piece);
        }
        return result;
    }

    // Reads one atom and wraps it in a repeat node for each operator that follows, the first one
    // innermost: "a+?" is an optional a+, not a non-greedy one.
    constexpr int repetition(int depth)
    {
        int operand = atom(depth);
        while (!failed() && !at_end()) {
            const int c = peek();
            // As min and max, '*' is 0 and -1, '+' is 1 and -1, '?' is 0 and 1; a max of -1 means
            // no upper bound.
            if (c == '*' || c == '+' || c == '?') {
                ++pos_;
                operand =
                    add({node_kind::repeat, operand, -1, {}, c == '+' ? 1 : 0, c == '?' ? 1 : -1});
            } else if (c == '{' && !name_start_at(pos_ + 1)) {
                operand = counted(operand);
            } else {
                // A '{' that opens a definition's name ends up here too and starts the next piece
                // of the concatenation.
                break;
            }
        }
        return failed() ? -1 : operand;
    }

    // A count in braces after an operand: {n}, {n,} or {n,m}.
    constexpr int counted(int operand)
    {
        const std::size_t open = pos_++;
        int min = 0;
        if (!read_count(min)) {
            return -1;
        }
        // {n} leaves max equal to min. After a ',' max becomes -1 and stays so unless digits
        // follow: "{2}" gives 2 and 2, "{2,}" gives 2 and -1, "{2,5}" gives 2 and 5.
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
        // The -1 of an open count is tested apart, or "{2,}" would look reversed.
        if (max != -1 && max < min) {
            return fail(open, message::counts_reversed);
        }
        // One node whatever the count: "a{255}" puts no copies of a into the tree.
        return add({node_kind::repeat, operand, -1, {}, min, max});
    }

    // Reads the digits at pos_ into value and returns false after a fault. At least one digit is
    // needed, so "{}" and "{,3}" are faults.
    constexpr bool read_count(int &value)
    {
        if (at_end()) {
            // Only the call right after '{' can find the end of the text here, since the one after
            // ',' has seen a digit first. So pos_ - 1 is the '{'.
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

    // Reads one atom at pos_, which must not be the end. '*', '+', '?' and a count get here only
    // with no operand before them, because repetition takes those that follow one. '^', '$' and
    // '/' get here only where parse, concatenation and trailing_context have not given them their
    // meaning.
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
            const bool folds = text_.substr(pos_).starts_with("?i:");
            // Without this test "(?" would be reported as a '?' with nothing before it. "(?i)"
            // anywhere but at the start is caught here as well.
            if (!folds && !at_end() && peek() == '?') {
                return fail(at, message::inline_flags);
            }
            if (folds) {
                pos_ += 3;
                // A count and not a flag, so that the end of an inner "(?i:...)" does not end the
                // outer one.
                ++fold_;
            }
            // A group adds no node of its own. Its subtree goes back as one operand, which is what
            // makes "(ab)*" repeat both bytes.
            const int inner = alternation(depth + 1);
            if (folds) {
                --fold_;
            }
            if (failed()) {
                return -1;
            }
            // With no fault so far, an inner of -1 means that the text ended right after '(' , ':'
            // or '|'. Inner groups return first, so "((a" is reported at the second '('.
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
                // Every code point but the newline, as the ranges on either side of it: 0 to 9 and
                // 11 to max_code_point.
                code_point_set s;
                s.add_range(0, '\n' - 1);
                s.add_range('\n' + 1, max_code_point);
                return code_points(s, at);
            }
            return add_bytes([] {
                byte_set s = all_bytes();
                // The newline is byte 10, so it is bit 10 of the first word, which holds bytes 0
                // to 63.
                s.words[0] &= ~(std::uint64_t{1} << '\n');
                return s;
            }());
        case '\\': {
            // These three take a whole "{...}" and may stand for several bytes, so they cannot go
            // through escape(), which returns one. Other escapes, \x and octal included, stand for
            // a single byte in UTF-8 mode too.
            if (utf8_ && pos_ + 1 < text_.size() &&
                (text_[pos_ + 1] == 'u' || text_[pos_ + 1] == 'p' || text_[pos_ + 1] == 'P')) {
                return utf8_escape();
            }
            const int byte = escape();
            // escape() returns 0 after a fault, and 0 is also the byte of "\0", so only failed()
            // tells the two apart.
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
            if (name_start_at(pos_ + 1)) {
                return definition();
            }
            return fail(at, message::brace_with_nothing_before);
        case '*':
            return fail(at, message::star_with_nothing_before);
        case '+':
            return fail(at, message::plus_with_nothing_before);
        case '?':
            return fail(at, message::question_with_nothing_before);
        case '^':
            return fail(at, message::anchor_reserved);
        case '$':
            return fail(at, message::dollar_reserved);
        case '/':
            return fail(at, message::slash_reserved);
        default: {
            // A character of several bytes is read whole, so that a repetition after it applies to
            // the character and not to its last byte.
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

    // A use of a named definition, "{name}" at pos_: a copy of the definition's tree, its sets
    // made case-insensitive inside "(?i:...)".
    constexpr int definition()
    {
        const std::size_t open = pos_++;
        std::size_t end = pos_;
        while (end < text_.size() &&
               (is_alpha(static_cast<unsigned char>(text_[end])) ||
                is_digit(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) {
            ++end;
        }
        // The name runs to the first byte that cannot be in one. "{ab" reaches the end of the text
        // and is reported at its '{'; "{a-b}" is reported at the '-'.
        if (end == text_.size()) {
            return fail(open, message::unmatched_definition_brace);
        }
        if (text_[end] != '}') {
            return fail(end, message::bad_definition_name);
        }
        const std::string_view name = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        std::size_t k = 0;
        while (k < scope_.names.size() && scope_.names[k] != name) {
            ++k;
        }
        if (k == scope_.names.size()) {
            return fail(open, message::unknown_definition);
        }
        // Has to come before the next test: a definition's own tree is not in trees yet, so its
        // own name would otherwise be reported as one defined later. A rule has a self of -1,
        // which matches no k.
        if (static_cast<int>(k) == scope_.self) {
            return fail(open, message::definition_cycle);
        }
        if (k >= scope_.trees.size()) {
            return fail(open, message::definition_used_before);
        }
        const syntax_tree &d = scope_.trees[k];
        // Tested before anything is copied, on the nodes so far plus the definition's. If each
        // definition uses the one before it twice, the trees about double at each step, and twenty
        // steps would reach a million nodes.
        if (tree_.nodes.size() + d.nodes.size() > scope_.node_limit) {
            fail(open, message::too_many_nodes);
            // Set after fail(), which replaces the whole fault and with it this flag.
            fault_.too_many_nodes = true;
            return -1;
        }
        // Links inside the copy move up by the number of nodes already here: with a base of 5, a
        // left of 2 becomes 7. A -1 stays, since it means no child.
        const int base = static_cast<int>(tree_.nodes.size());
        for (syntax_node n : d.nodes) {
            n.left = n.left < 0 ? n.left : n.left + base;
            n.right = n.right < 0 ? n.right : n.right + base;
            // A set that was already folded inside the definition does not change when folded
            // again.
            if (n.kind == node_kind::bytes && fold_ > 0) {
                n.set = with_either_case(n.set, n.negated);
            }
            tree_.nodes.push_back(n);
        }
        // One root for the whole copy, so "{name}*" repeats all of a definition such as "a|b" and
        // not just its last branch.
        return d.root + base;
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
        // Moves past c before the choice, so the cases below find at pos_ what follows the
        // escape's letter.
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
        // The backspace, byte 8, and not a word boundary as in some other notations.
        case 'b':
            return '\b';
        case 'x': {
            // The length is tested first because the other two tests read the bytes at pos_ and
            // pos_ + 1. Digits after the second are plain bytes: "\x414" is 0x41 and then '4'.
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
            // Takes at most three octal digits: "\101" is 1 * 64 + 0 * 8 + 1 = 65. Three digits
            // can reach 511, hence the test below: "\400" is 256 and a fault.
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
        // A backslash before punctuation or a blank gives that byte, whether or not it means
        // something in a pattern. Letters and digits are left out, so a mistyped escape is a fault
        // and does not quietly match its letter.
        if (is_punct(c) || is_blank(c)) {
            return c;
        }
        switch (c) {
        case 'd':
            fail(at, message::digit_escape);
            break;
        case 'D':
            fail(at, message::not_digit_escape);
            break;
        case 'w':
            fail(at, message::word_escape);
            break;
        case 'W':
            fail(at, message::not_word_escape);
            break;
        case 's':
            fail(at, message::space_escape);
            break;
        case 'S':
            fail(at, message::not_space_escape);
            break;
        case 'p':
        case 'P':
            fail(at, message::property_escape);
            break;
        case 'u':
            fail(at, message::code_point_escape);
            break;
        default:
            fail(at, message::unknown_escape_message(c));
            break;
        }
        return 0;
    }

    // A literal string at pos_ (the opening quote): the concatenation of its bytes.
    constexpr int quoted()
    {
        // Operators lose their meaning between the quotes, while the backslash keeps its own. The
        // string is one operand, so a '*' after "ab" repeats both bytes.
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
        // No byte was joined, so there is no node that could be returned.
        if (result < 0) {
            return fail(open, message::empty_string);
        }
        return result;
    }

    // A named class "[:name:]" at pos_; adds its bytes to s. Returns false (and leaves pos_) when
    // the bytes at pos_ are not "[:".
    constexpr bool named_class(byte_set &s)
    {
        // Needs a '[' at pos_. One that is not followed by ':' is an ordinary member: "[[a]" is
        // the set of '[' and 'a'.
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != ':') {
            return false;
        }
        const std::size_t at = pos_;
        const std::size_t close = text_.find(":]", pos_ + 2);
        if (close == std::string_view::npos) {
            // Returns true although it failed: true says that the bytes began a class, good or
            // bad, so the caller has to look at failed() as well.
            fail(at, message::unknown_class);
            return true;
        }
        // For "[:alpha:]" at index 0, close is 7 and the name is the 7 - 0 - 2 = 5 bytes from
        // index 2.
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
        // Stops at 127, so bytes over 0x7f belong to no class.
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
        // Turns the 0 that escape() returns after a fault into -1, so that callers can test the
        // value alone.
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
        // As a plain set "[:digit:]" would be valid and match ':' or one of d, g, i and t, so it
        // is reported instead. A set that merely starts with ':', such as "[:;]", is read as
        // usual.
        if (!at_end() && peek() == ':') {
            for (const message::class_outside_set &k : message::class_outside_set_of) {
                if (text_.substr(pos_ + 1).starts_with(k.name) &&
                    text_.substr(pos_ + 1 + k.name.size()).starts_with(":]")) {
                    return fail(open, k.message);
                }
            }
        }
        bool negated = false;
        if (!at_end() && peek() == '^') {
            negated = true;
            ++pos_;
        }
        byte_set s;
        // A ']' in first place, after '^' too, is a member and does not close the set: "[]a]"
        // holds ']' and 'a', and "[]" is still open at the end of the text.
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
                // A class is no single byte to start a range from, so "[[:digit:]-x]" is a fault.
                // In "[[:digit:]-]" the '-' comes last and is a member.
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
                // Without this test "[a-[:digit:]]" would take the '[' as the upper end of the
                // range.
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
                // In "[a-c-e]" the next round reads the second '-' as low; 'e' follows it and no
                // other '-', so it is added as a single member.
                s.add_range(low, high);
            } else {
                s.add(low);
            }
        }
        if (negated) {
            // The complement is over all 256 bytes, so "[^a]" matches a newline, which '.' does
            // not.
            s = s.complement();
        }
        // Only a negated set can be empty, as "[^\x00-\xff]" is: without '^' the loop has taken at
        // least one member.
        if (s.empty()) {
            return fail(open, message::empty_set);
        }
        return add_bytes(s, negated);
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
        // Sums over the sets of this pattern; a negative max_ranges means no limit. Using a
        // definition adds nothing to the sum, since definition() copies nodes without coming here.
        ranges_used_ += static_cast<int>(s.ranges().size());
        if (budget_.max_ranges >= 0 && ranges_used_ > budget_.max_ranges) {
            over_budget_ = true;
            // Set directly and not through fail(), because the fault belongs to the budget and to
            // no byte of the pattern. budget_.fault must not be null, or failed() would not see
            // it.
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
            // A long holds every code point and leaves -1 free for a fault.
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
        // Raw bytes over 0x7f were read as characters above, so a value this large can only come
        // from an escape such as \xff or \377. The -1 of a fault gives false.
        is_byte = b >= continuation_base;
        return b;
    }

    // Whether \p or \P stands at pos_. code_point_bracket asks before it reads a member, because a
    // property is a whole set and cannot be either end of a range.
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
        // A '-' makes a range unless the closing bracket follows it, the same test as in bracket.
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
            // named_class fills a byte set, so each class goes into a fresh one, whose members are
            // then added to s as code points of the same value.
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
            // A single member is added below as the range from low to low.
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
                // Both ends have to be of one kind. "[a-\xff]" is a fault, since an ASCII
                // character counts as a code point here.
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
            // The complement is over the 256 bytes, so "[^\xff]" matches one byte and not one
            // character. The members all lie over 0x7f, so it holds both cases of every ASCII
            // letter, and folding comes out the same without the negated flag.
            return add_bytes(negated ? bytes.complement() : bytes);
        }
        if (negated) {
            // Here the complement is over code points, so "[^a]" matches a whole character.
            s = s.complement();
        }
        return code_points(s, open);
    }
};

}  // namespace detail

// The tree is of use only while fault.message is null; after a fault it may hold nodes with no
// valid root.
struct parsed_pattern {
    syntax_tree tree;
    parse_fault fault;
    bool line_start = false;  // "^" first: matches only at the start of a line
    int trail = 0;  // trailing context: > 0 the bytes it takes, < 0 minus the token's length
    int code_point_ranges = 0;  // the ranges its sets of code points took
    bool over_budget = false;   // more of them than the budget: fault holds the budget's message
};

constexpr parsed_pattern parse_pattern(std::string_view text, detail::definition_scope scope = {},
                                       encoding how = encoding::bytes,
                                       code_point_budget budget = {})
{
    detail::pattern_parser p(text, scope, how, budget);
    // Has to run before the accessors below, which read what it left in p.
    syntax_tree tree = p.parse();
    return {tree, p.fault(), p.line_start(), p.trail(), p.code_point_ranges(), p.over_budget()};
}

// For callers that have an encoding but no definitions; it passes on an empty scope, in which
// every {name} is unknown.
constexpr parsed_pattern parse_pattern(std::string_view text, encoding how,
                                       code_point_budget budget = {})
{
    return parse_pattern(text, detail::definition_scope{}, how, budget);
}

// A named definition: {name} in a later definition or in a rule stands for pattern.
struct definition {
    std::string_view name;
    std::string_view pattern;
};

// The trees of a rule list, rule i + 1 being trees[i], or the first syntax fault: of the
// definitions in order, then of the rules. A definition may use only those before it. The
// budget holds for the code-point ranges of all the definitions and rules together; past it,
// the fault is the budget's, on rule 0.
struct parsed_rules {
    std::vector<syntax_tree> trees;
    std::vector<char> line_start;  // by rule from 0: the pattern starts with '^'
    std::vector<int> trail;        // by rule from 0: its trailing context, as parsed_pattern
    diagnostic fault;              // message null: none
    bool too_many_nodes = false;   // the fault is the node limit
};

constexpr parsed_rules parse_rules(std::span<const std::string_view> patterns,
                                   std::span<const definition> definitions = {},
                                   std::size_t node_limit = max_nodes,
                                   encoding how = encoding::bytes, code_point_budget budget = {})
{
    parsed_rules out;
    int ranges_used = 0;
    // Called again before each pattern and sees the current ranges_used: with a budget of 10 and 7
    // used, the next pattern gets 3. The result cannot fall below 0, which would mean no limit,
    // because a pattern that goes over ends the function.
    const auto left = [&] {
        code_point_budget l = budget;
        if (budget.max_ranges >= 0) {
            l.max_ranges = budget.max_ranges - ranges_used;
        }
        return l;
    };
    // All names are gathered before the first parse, so that using a later definition gets its own
    // message and is not reported as unknown.
    std::vector<std::string_view> names;
    for (const definition &d : definitions) {
        names.push_back(d.name);
    }
    std::vector<syntax_tree> defined;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const std::string_view name = definitions[i].name;
        // An empty name fails here before name[0] is read.
        bool well_named = !name.empty() && !detail::is_digit(static_cast<unsigned char>(name[0]));
        for (const char c : name) {
            well_named =
                well_named && (detail::is_alpha(static_cast<unsigned char>(c)) ||
                               detail::is_digit(static_cast<unsigned char>(c)) || c == '_');
        }
        // A badly formed name skips this search and is reported for its form. Of two equal names,
        // the later one gets the fault.
        for (std::size_t j = 0; j < i && well_named; ++j) {
            if (names[j] == name) {
                out.fault = {0, 0, message::definition_twice, 0, static_cast<int>(i) + 1};
                return out;
            }
        }
        if (!well_named) {
            out.fault = {0, 0, message::bad_definition_name, 0, static_cast<int>(i) + 1};
            return out;
        }
        // defined holds i trees at this point, so i is also the number of the definition being
        // parsed. The spans are made anew for each call, because push_back below may move the
        // trees they view.
        parsed_pattern p = parse_pattern(
            definitions[i].pattern, {defined, names, static_cast<int>(i), node_limit}, how, left());
        ranges_used += p.code_point_ranges;
        // Tested before the ordinary faults, since going over the budget also leaves a message in
        // p.fault, and that one is to name neither a rule nor a definition.
        if (p.over_budget) {
            out.fault = {0, 0, p.fault.message, 0};
            return out;
        }
        // A definition is copied into other patterns as a bare tree, and a line start or a trail
        // would be lost on the way. A fault found by the parse itself takes precedence.
        if (p.fault.message == nullptr && (p.line_start || p.trail != 0)) {
            p.fault = {1, message::trailing_context_in_definition};
        }
        if (p.fault.message != nullptr) {
            // Rule 0 together with a definition number from 1 marks a fault in a definition; a
            // fault in a rule gives its number from 1 in the first place.
            out.fault = {0, p.fault.offset, p.fault.message, 0, static_cast<int>(i) + 1};
            out.too_many_nodes = p.fault.too_many_nodes;
            return out;
        }
        // The cast moves the tree, as std::move would; p.tree is not used afterwards.
        defined.push_back(static_cast<syntax_tree &&>(p.tree));
    }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // defined is complete by now, so a rule may use any of the definitions.
        parsed_pattern p =
            parse_pattern(patterns[i], {defined, names, -1, node_limit}, how, left());
        ranges_used += p.code_point_ranges;
        if (p.over_budget) {
            out.fault = {0, 0, p.fault.message, 0};
            return out;
        }
        if (p.fault.message != nullptr) {
            out.fault = {static_cast<int>(i) + 1, p.fault.offset, p.fault.message, 0};
            out.too_many_nodes = p.fault.too_many_nodes;
            return out;
        }
        // The three vectors grow together, one entry per rule, so one index serves them all. After
        // a fault they hold the rules before the one at fault.
        out.trees.push_back(static_cast<syntax_tree &&>(p.tree));
        out.line_start.push_back(p.line_start);
        out.trail.push_back(p.trail);
    }
    return out;
}

}  // namespace tablescan::rules

#endif
