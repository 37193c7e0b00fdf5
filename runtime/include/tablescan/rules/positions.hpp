// The positions pass: a rule list into its positions (one per byte-set leaf, counted
// repetitions written out as copies) with their follow sets, for all rules at once and the
// catch-all rule last: the Glushkov automaton of the list.
#ifndef TABLESCAN_RULES_POSITIONS_HPP
#define TABLESCAN_RULES_POSITIONS_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_set.hpp"
#include "dynamic_array.hpp"
#include "parse.hpp"
#include "simplify.hpp"

namespace tablescan::rules {

// The positions of a rule list: the Glushkov automaton.
struct position_set {
    int count = 0;  // positions
    int words = 0;  // 64-bit words per set of positions
    dynamic_array<byte_set> bytes;
    dynamic_array<int> rule;              // the rule each position belongs to
    dynamic_array<char> ends_rule;        // a match of its rule can end at the position
    dynamic_array<std::uint64_t> follow;  // count x words
    // The start states: one per condition, or a pair per condition (its second for line
    // starts) where some rule matches only at a line start; start k is condition k, or k / 2.
    int starts = 1;
    dynamic_array<std::uint64_t> initial;   // starts x words: the positions a match can start at
    dynamic_array<char> nullable;           // by rule, from 1
    dynamic_array<char> can_match_newline;  // by rule, from 1
};

namespace detail {

constexpr void or_into(std::uint64_t *to, const std::uint64_t *from, int words)
{
    for (int i = 0; i < words; ++i) {
        to[i] |= from[i];
    }
}

// Calls f(i) for each set bit i of a set of positions.
template <class F>
constexpr void for_each_bit(const std::uint64_t *set, int words, F &&f)
{
    for (int w = 0; w < words; ++w) {
        std::uint64_t bits = set[w];
        while (bits != 0) {
            f(w * 64 + __builtin_ctzll(bits));
            bits &= bits - 1;
        }
    }
}

struct fragment {
    bool nullable = false;
    dynamic_array<std::uint64_t> first, last;
};

class position_builder {
  public:
    constexpr position_builder(position_set &out, int rule) : out_(out), rule_(rule) {}

    // The fragment of subtree n; allocates fresh positions on every call, so that each copy of
    // a repeated operand has its own.
    constexpr fragment build(const syntax_tree &t, int n)
    {
        const syntax_node &node = t.nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
        case node_kind::bytes: {
            fragment f = empty();
            const int p = next_++;
            out_.bytes[static_cast<std::size_t>(p)] = node.set;
            out_.rule[static_cast<std::size_t>(p)] = rule_;
            set_bit(f.first, p);
            set_bit(f.last, p);
            return f;
        }
        case node_kind::concat: {
            // Left-nested chains are walked as a list, so long literals do not recurse deeply.
            dynamic_array<int> operands;
            int m = n;
            while (t.nodes[static_cast<std::size_t>(m)].kind == node_kind::concat) {
                operands.push_back(t.nodes[static_cast<std::size_t>(m)].right);
                m = t.nodes[static_cast<std::size_t>(m)].left;
            }
            fragment f = build(t, m);
            for (std::size_t i = operands.size(); i-- > 0;) {
                f = concat(f, build(t, operands[i]));
            }
            return f;
        }
        case node_kind::alternation: {
            dynamic_array<int> operands;
            int m = n;
            while (t.nodes[static_cast<std::size_t>(m)].kind == node_kind::alternation) {
                operands.push_back(t.nodes[static_cast<std::size_t>(m)].right);
                m = t.nodes[static_cast<std::size_t>(m)].left;
            }
            fragment f = build(t, m);
            for (std::size_t i = operands.size(); i-- > 0;) {
                const fragment g = build(t, operands[i]);
                f.nullable = f.nullable || g.nullable;
                or_into(f.first.data(), g.first.data(), words());
                or_into(f.last.data(), g.last.data(), words());
            }
            return f;
        }
        case node_kind::repeat:
            return repeat(t, node);
        }
        return empty();
    }

    // The first position build hands out; the next one it would.
    constexpr void start_at(int p) { next_ = p; }
    constexpr int next_position() const { return next_; }

  private:
    position_set &out_;
    int rule_;
    int next_ = 0;

    constexpr int words() const { return out_.words; }
    constexpr fragment empty() const
    {
        fragment f;
        f.first.assign(static_cast<std::size_t>(words()), 0);
        f.last.assign(static_cast<std::size_t>(words()), 0);
        return f;
    }
    static constexpr void set_bit(dynamic_array<std::uint64_t> &s, int p)
    {
        s[static_cast<std::size_t>(p / 64)] |= std::uint64_t{1} << (p % 64);
    }
    constexpr void link(const fragment &from, const fragment &to)
    {
        for_each_bit(from.last.data(), words(), [&](int p) {
            or_into(&out_.follow[static_cast<std::size_t>(p * words())], to.first.data(), words());
        });
    }
    constexpr fragment concat(const fragment &a, const fragment &b)
    {
        link(a, b);
        fragment f;
        f.nullable = a.nullable && b.nullable;
        f.first = a.first;
        if (a.nullable) {
            or_into(f.first.data(), b.first.data(), words());
        }
        f.last = b.last;
        if (b.nullable) {
            or_into(f.last.data(), a.last.data(), words());
        }
        return f;
    }
    // e{n,m} as n copies followed by m - n optional ones, nested as (e(e(e)?)?)? when e cannot
    // be empty, so that each optional copy follows only the one before it: after j bytes of
    // e{1,m} the automaton is at one copy, not at every copy from j on. e{n,} as n copies (one
    // at least) of which the last repeats.
    constexpr fragment repeat(const syntax_tree &t, const syntax_node &node)
    {
        const int copies = node.max == -1 ? (node.min > 0 ? node.min : 1) : node.max;
        fragment f = empty();
        f.nullable = true;
        fragment previous;  // the optional copy before this one
        for (int i = 0; i < copies; ++i) {
            fragment g = build(t, node.left);
            if (i > node.min && !g.nullable) {
                link(previous, g);
                or_into(f.last.data(), g.last.data(), words());
                previous = static_cast<fragment &&>(g);
                continue;
            }
            if (i >= node.min) {
                if (!g.nullable && i + 1 < copies) {  // a copy to chain on follows
                    previous = g;
                }
                g.nullable = true;
            }
            if (node.max == -1 && i == copies - 1) {
                link(g, g);
                g.nullable = g.nullable || node.min == 0;
            }
            f = concat(f, g);
        }
        return f;
    }
};

}  // namespace detail

// The positions of the list's trees, rule i + 1 being trees[i], and of the catch-all rule.
constexpr position_set build_positions(const rule_list &list)
{
    const dynamic_array<syntax_tree> &trees = list.trees;
    const auto total = static_cast<int>(list.positions);
    position_set ps;
    ps.count = total + 1;
    ps.words = (ps.count + 63) / 64;
    const auto count = static_cast<std::size_t>(ps.count);
    const auto words = static_cast<std::size_t>(ps.words);
    ps.bytes.assign(count, {});
    ps.rule.assign(count, 0);
    ps.ends_rule.assign(count, false);
    ps.follow.assign(count * words, 0);
    ps.starts = list.line_starts ? 2 * list.conditions : list.conditions;
    ps.initial.assign(static_cast<std::size_t>(ps.starts) * words, 0);
    const std::size_t rules = trees.size() + 1;
    ps.nullable.assign(rules + 1, false);
    ps.can_match_newline.assign(rules + 1, false);
    int next = 0;
    for (std::size_t r = 0; r < trees.size(); ++r) {
        const int rule = static_cast<int>(r) + 1;
        detail::position_builder b(ps, rule);
        b.start_at(next);
        const detail::fragment f = b.build(trees[r], trees[r].root);
        const int end = b.next_position();
        for (int k = 0; k < ps.starts; ++k) {
            const int c = list.line_starts ? k / 2 : k;
            const bool at_line_start = list.line_starts && k % 2 == 1;
            if ((list.active[r] >> c & 1) != 0 && (at_line_start || list.line_start[r] == 0)) {
                detail::or_into(&ps.initial[static_cast<std::size_t>(k) * words], f.first.data(),
                                ps.words);
            }
        }
        detail::for_each_bit(f.last.data(), ps.words,
                             [&](int p) { ps.ends_rule[static_cast<std::size_t>(p)] = true; });
        ps.nullable[static_cast<std::size_t>(rule)] = f.nullable;
        for (int p = next; p < end; ++p) {
            if (ps.bytes[static_cast<std::size_t>(p)].has('\n')) {
                ps.can_match_newline[static_cast<std::size_t>(rule)] = true;
            }
        }
        next = end;
    }
    // The catch-all rule: any one byte.
    const auto last = static_cast<std::size_t>(total);
    ps.bytes[last] = all_bytes();
    ps.rule[last] = static_cast<int>(rules);
    ps.ends_rule[last] = true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(ps.starts); ++k) {
        ps.initial[k * words + last / 64] |= std::uint64_t{1} << (last % 64);
    }
    ps.can_match_newline[rules] = true;
    return ps;
}

}  // namespace tablescan::rules

#endif
