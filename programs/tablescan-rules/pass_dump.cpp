/*
 * Prints one product of the rule compiler as text, picked by overload: each call operator takes a
 * different product and returns at once unless pass_ equals the name it checks for, so a caller
 * can hand every product to the same object and see just one kind. Nothing is stored between
 * calls. Lines go straight to out_, and rule names are looked up in rules_; the object only refers
 * to these and to the pass name, so they must outlive it. The helpers in the unnamed namespace
 * turn byte sets, trees and bit sets into strings, which the call operators join into lines.
 */
#include "pass_dump.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rules_tool {
namespace {

namespace tr = tablescan::rules;

// Takes b from 0 to 255. The bytes that have a meaning inside a bracket are escaped along with
// blanks and control bytes, so that a '-' in the output of set_text is always a range; byte 10
// becomes \x0a.
std::string byte_text(int b)
{
    static constexpr char hex[] = "0123456789abcdef";
    if (b > 0x20 && b < 0x7f && b != '\\' && b != ']' && b != '-' && b != '^' && b != '[') {
        return std::string(1, static_cast<char>(b));
    }
    return std::string{'\\', 'x', hex[b >> 4], hex[b & 15]};
}

// A byte set as a bracket of ranges, or the byte alone.
std::string set_text(const tr::byte_set &s)
{
    std::string ranges;
    // Counts the bytes in the set, not the runs, because only a set of exactly one byte is written
    // without brackets. The empty set comes out as [].
    int count = 0;
    for (int b = 0; b < 256;) {
        if (!s.has(b)) {
            ++b;
            continue;
        }
        // Extends the run to its last byte e, testing the bound first so that has is not asked
        // about 256.
        int e = b;
        while (e + 1 < 256 && s.has(e + 1)) {
            ++e;
        }
        count += e - b + 1;
        ranges += byte_text(b);
        // Two neighbours are written side by side and longer runs with a dash: a and b give [ab],
        // while a to c give [a-c].
        if (e > b) {
            ranges += (e > b + 1 ? "-" : "") + byte_text(e);
        }
        b = e + 1;
    }
    return count == 1 ? ranges : "[" + ranges + "]";
}

// A tree as nested forms, walked with an explicit stack so that a long literal or a deep stack
// of repetitions cannot overflow the call stack.
std::string tree_text(const tr::syntax_tree &t, int root)
{
    std::string text;
    // Nodes to write; -1 stands for a closing parenthesis, -2 for a blank.
    std::vector<int> stack{root};
    while (!stack.empty()) {
        const int item = stack.back();
        stack.pop_back();
        // Node indices are not negative, which leaves the negative numbers free for the two
        // markers.
        if (item < 0) {
            text += item == -1 ? ")" : " ";
            continue;
        }
        const tr::syntax_node &node = t.nodes[static_cast<std::size_t>(item)];
        switch (node.kind) {
        case tr::node_kind::bytes:
            text += set_text(node.set);
            continue;
        case tr::node_kind::concat:
        case tr::node_kind::alternation:
            text += node.kind == tr::node_kind::concat ? "(concat " : "(or ";
            // The stack gives back the last push first, so the pieces go on in reverse: left
            // operand, blank, right operand and parenthesis come off in that order, and a whole
            // subtree is written before the item below it.
            stack.push_back(-1);
            stack.push_back(node.right);
            stack.push_back(-2);  // the blank between the operands
            stack.push_back(node.left);
            continue;
        case tr::node_kind::repeat:
            // A max of -1 means no upper limit, so one or more of the byte a prints as (repeat 1
            // inf a).
            text += "(repeat " + std::to_string(node.min) + " " +
                    (node.max == -1 ? std::string("inf") : std::to_string(node.max)) + " ";
            stack.push_back(-1);
            stack.push_back(node.left);
            continue;
        }
    }
    return text;
}

// Bit b of word w stands for position w * 64 + b, so the two words 5 and 1 print as {0 2 64}. The
// caller must supply at least words elements.
std::string positions_text(const std::uint64_t *set, int words)
{
    std::string text = "{";
    for (int w = 0; w < words; ++w) {
        for (int b = 0; b < 64; ++b) {
            if ((set[w] >> b & 1) != 0) {
                // The text holds more than its opening brace once a number is in it, and only then
                // is a blank needed.
                text += (text.size() > 1 ? " " : "") + std::to_string(w * 64 + b);
            }
        }
    }
    return text + "}";
}

// The transitions of state s that lead somewhere, as "column -> state".
void transitions(std::ostream &out, const tr::block_automaton &dfa, int s, const char *column)
{
    // A negative entry in the automaton means that there is no transition, so a state without any
    // prints nothing here.
    for (int b = 0; b < dfa.blocks; ++b) {
        if (dfa.at(s, b) >= 0) {
            out << ' ' << column << ' ' << b << " -> " << dfa.at(s, b);
        }
    }
}

template <class Numbers>
void numbers(std::ostream &out, std::string_view name, const Numbers &v)
{
    out << name << " (" << v.size() << "):";
    for (const auto x : v) {
        // The cast makes elements of a character-sized type print as numbers instead of
        // characters.
        out << ' ' << static_cast<long>(x);
    }
    out << '\n';
}

}  // namespace

void pass_dump::rule_heading(int rule) const
{
    out_ << "rule " << rule;
    // Rule numbers start at 1 and rules_ at 0. The lower bound is tested first, because a negative
    // number cast to size_t would turn into a huge one.
    if (rule >= 1 && static_cast<std::size_t>(rule) <= rules_.size()) {
        out_ << ' ' << rules_[static_cast<std::size_t>(rule) - 1].name;
    } else {
        out_ << " (catch-all)";
    }
}

void pass_dump::operator()(const tr::parsed_rules &parsed) const
{
    if (pass_ != "parse") {
        return;
    }
    for (std::size_t i = 0; i < parsed.trees.size(); ++i) {
        rule_heading(static_cast<int>(i) + 1);
        out_ << ": " << tree_text(parsed.trees[i], parsed.trees[i].root) << '\n';
    }
}

void pass_dump::operator()(const tr::rule_list &list) const
{
    if (pass_ != "simplify") {
        return;
    }
    out_ << "rules " << list.trees.size() << ", positions " << list.positions
         << " (repetitions written out), blocks " << list.blocks << '\n';
    // block_of maps bytes to blocks; this turns it round by collecting, for each block, the bytes
    // that map to it.
    for (int k = 0; k < list.blocks; ++k) {
        tr::byte_set s;
        for (int b = 0; b < 256; ++b) {
            if (list.block_of[static_cast<std::size_t>(b)] == k) {
                s.add(b);
            }
        }
        out_ << "block " << k << ": " << set_text(s) << '\n';
    }
}

void pass_dump::operator()(const tr::position_set &ps) const
{
    if (pass_ != "positions") {
        return;
    }
    out_ << "positions " << ps.count << ", starting " << positions_text(ps.initial.data(), ps.words)
         << '\n';
    for (int p = 0; p < ps.count; ++p) {
        const auto i = static_cast<std::size_t>(p);
        out_ << "position " << p << ": ";
        rule_heading(ps.rule[i]);
        // follow is one flat array with ps.words words for each position, so with 2 words the set
        // of position 3 starts at word 6.
        out_ << ' ' << set_text(ps.bytes[i]) << " follow "
             << positions_text(&ps.follow[i * static_cast<std::size_t>(ps.words)], ps.words)
             << (ps.ends_rule[i] ? " ends the rule" : "") << '\n';
    }
}

void pass_dump::operator()(const tr::subset_result &subsets) const
{
    if (pass_ != "subsets") {
        return;
    }
    const tr::block_automaton &dfa = subsets.dfa;
    out_ << "states " << dfa.states << " over " << dfa.blocks << " blocks\n";
    for (int s = 0; s < dfa.states; ++s) {
        out_ << "state " << s << " wins " << dfa.winner[static_cast<std::size_t>(s)] << ':';
        transitions(out_, dfa, s, "block");
        out_ << '\n';
    }
    // wins is indexed by rule number, so entry 0 belongs to no rule and is passed over.
    for (std::size_t r = 1; r < subsets.outcome.wins.size(); ++r) {
        if (subsets.outcome.wins[r] == 0) {
            rule_heading(static_cast<int>(r));
            out_ << " never wins, beaten by rule " << subsets.outcome.beaten_by[r] << '\n';
        }
    }
}

void pass_dump::operator()(const tr::minimal_automaton &minimal) const
{
    if (pass_ != "minimise") {
        return;
    }
    const tr::block_automaton &dfa = minimal.dfa;
    // The minimised automaton is indexed by column and no longer by block, so this list is needed
    // to relate its transitions to the blocks of the earlier dumps.
    out_ << "states " << dfa.states << " over " << dfa.blocks << " columns; column of each block:";
    for (const int c : minimal.column_of_block) {
        out_ << ' ' << c;
    }
    out_ << '\n';
    for (int s = 0; s < dfa.states; ++s) {
        out_ << "state " << s << " wins " << dfa.winner[static_cast<std::size_t>(s)] << ':';
        transitions(out_, dfa, s, "column");
        out_ << '\n';
    }
}

void pass_dump::operator()(const tr::class_table &classes) const
{
    if (pass_ != "classes") {
        return;
    }
    out_ << "classes " << classes.num_classes << ", NUL class " << classes.nul_class
         << ", last state " << classes.last_state << ", jam state " << classes.jam_state << '\n';
    for (int c = 1; c < classes.num_classes; ++c) {
        tr::byte_set s;
        for (int b = 0; b < 256; ++b) {
            if (classes.yy_ec[static_cast<std::size_t>(b)] == c) {
                s.add(b);
            }
        }
        // The class of byte 0 is taken from nul_class, whatever yy_ec holds at index 0.
        if (c == classes.nul_class) {
            s.add(0);
        }
        out_ << "class " << c << ": " << set_text(s) << '\n';
    }
    const auto width = static_cast<std::size_t>(classes.num_classes);
    // States are numbered from 1 and the jam state is printed too. The full table is stored row by
    // row, with row 0 passed over: with 5 classes, state 2 starts at entry 10.
    for (int s = 1; s <= classes.jam_state; ++s) {
        const auto row = static_cast<std::size_t>(s) * width;
        out_ << "state " << s << " wins " << classes.winner[static_cast<std::size_t>(s)]
             << (classes.stops[static_cast<std::size_t>(s)] != 0 ? " stops" : "") << ':';
        for (std::size_t c = 0; c < width; ++c) {
            // Moves into the jam state are left out, as missing transitions are in the other
            // dumps.
            if (classes.full[row + c] != classes.jam_state) {
                out_ << " class " << c << " -> " << classes.full[row + c];
            }
        }
        out_ << '\n';
    }
}

void pass_dump::operator()(const tr::compiled_tables &t) const
{
    if (pass_ != "compress") {
        return;
    }
    out_ << "num_rules " << t.num_rules << ", num_classes " << t.num_classes << ", last_state "
         << t.last_state << ", jam_state " << t.jam_state << ", jam_base " << t.jam_base
         << ", template_threshold " << t.template_threshold << ", nul_class " << t.nul_class
         << '\n';
    numbers(out_, "yy_ec", t.yy_ec);
    numbers(out_, "yy_meta", t.yy_meta);
    numbers(out_, "yy_rule_can_match_eol", t.yy_rule_can_match_eol);
    numbers(out_, "yy_base", t.yy_base);
    numbers(out_, "yy_def", t.yy_def);
    numbers(out_, "yy_nxt", t.yy_nxt);
    numbers(out_, "yy_chk", t.yy_chk);
    numbers(out_, "yy_accept", t.yy_accept);
    numbers(out_, "yy_acclist", t.yy_acclist);
    if (!t.yy_rule_trail.empty()) {
        numbers(out_, "yy_rule_trail", t.yy_rule_trail);
    }
}

}  // namespace rules_tool
