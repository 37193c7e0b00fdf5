// The simplify pass: the parsed rules as the passes after it take them, the trees with the
// number of positions they make and the blocks of byte values that no byte set of the list
// splits, the columns the automaton is first built over.
#ifndef TABLESCAN_RULES_SIMPLIFY_HPP
#define TABLESCAN_RULES_SIMPLIFY_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "byte_set.hpp"
#include "dynamic_array.hpp"
#include "parse.hpp"

namespace tablescan::rules {

// The follow sets take positions x positions bits: 50 MB at this figure.
inline constexpr long long max_positions = 20000;

// A start condition: the initial condition 0 and those declared, 1 on. A rule without a list of
// conditions is active in the initial condition and in the inclusive ones; an exclusive
// condition has only the rules that name it. The catch-all rule is active in all.
struct condition {
    std::string_view name;
    bool exclusive = false;
};
inline constexpr int max_conditions = 64;  // the initial one included: a bit of a mask each

struct rule_list {
    dynamic_array<syntax_tree> trees;  // rule i + 1 is trees[i]
    long long positions = 0;           // with repetitions written out; over max_positions: too many
    std::array<int, 256> block_of{};   // the block of each byte value
    int blocks = 0;
    int conditions = 1;                   // the initial one included
    dynamic_array<std::uint64_t> active;  // by rule from 0: the conditions it is active in
    dynamic_array<char> line_start;       // by rule from 0: matches only at a line start
    dynamic_array<int> trail;  // by rule from 0: trailing context, > 0 its length, < 0 -(token's)
    bool line_starts = false;  // a rule does: each condition has a second start state for them
};

namespace detail {

// The nodes of the subtree under n, each after its operands. An explicit stack, so that no tree
// shape, however deep, makes the walk recurse.
constexpr dynamic_array<int> post_order(const syntax_tree &t, int n)
{
    dynamic_array<int> order;
    dynamic_array<int> stack{n};
    dynamic_array<char> expanded(t.nodes.size(), false);
    while (!stack.empty()) {
        const int m = stack.back();
        const syntax_node &node = t.nodes[static_cast<std::size_t>(m)];
        if (node.kind == node_kind::bytes || expanded[static_cast<std::size_t>(m)]) {
            stack.pop_back();
            order.push_back(m);
            continue;
        }
        expanded[static_cast<std::size_t>(m)] = true;
        if (node.right >= 0) {
            stack.push_back(node.right);
        }
        if (node.left >= 0) {
            stack.push_back(node.left);
        }
    }
    return order;
}

// e{m,k}{n,j} as one repetition of e, where that matches the same strings: when the inner
// minimum is 0 or 1 (the counts of e that can occur then run without a gap from m*n to k*j), or
// when the inner repetition is unbounded and the outer one needs a copy (e{m,}{n,j} is
// e{m*n,}). Stacked repetitions ("a+++") thus build one operand, not a chain of them.
constexpr bool join_repetitions(syntax_node &outer, const syntax_node &inner)
{
    const bool gapless = inner.min <= 1 || (inner.max == -1 && outer.min >= 1);
    if (!gapless) {
        return false;
    }
    const long long min = static_cast<long long>(inner.min) * outer.min;
    // No copy on either side is the empty string, whatever the other side's bound.
    const long long max = inner.max == 0 || outer.max == 0 ? 0
                          : inner.max == -1 || outer.max == -1
                              ? -1
                              : static_cast<long long>(inner.max) * outer.max;
    // Counts stay within what the position count saturates at.
    if (min > max_positions || max > max_positions) {
        return false;
    }
    outer.left = inner.left;
    outer.min = static_cast<int>(min);
    outer.max = static_cast<int>(max);
    return true;
}

// Simplifies the tree in place and returns the number of positions of its root with the
// repetitions written out, saturating at limit + 1. A repetition of something that matches only
// the empty string becomes {0}, which writes out no copies: "(a{0}){255}" costs nothing.
constexpr long long simplify_tree(syntax_tree &t, long long limit)
{
    if (t.root < 0) {
        return 0;
    }
    dynamic_array<long long> count_v(t.nodes.size(), 0);
    long long *count = count_v.data();
    syntax_node *nodes = t.nodes.data();
    auto visit = [&](int n) {
        syntax_node &node = nodes[n];
        long long r = 0;
        switch (node.kind) {
        case node_kind::bytes:
            r = 1;
            break;
        case node_kind::concat:
        case node_kind::alternation:
            r = count[node.left] + count[node.right];
            break;
        case node_kind::repeat: {
            while (nodes[node.left].kind == node_kind::repeat &&
                   join_repetitions(node, nodes[node.left])) {
            }
            const long long inner = count[node.left];
            if (inner == 0 || node.max == 0) {
                node.min = 0;
                node.max = 0;
            }
            const long long copies = node.max == -1 ? (node.min > 0 ? node.min : 1) : node.max;
            r = inner * copies;
            break;
        }
        }
        count[n] = r > limit ? limit + 1 : r;
    };
    // The parser adds each node after its operands, so index order visits operands first, at
    // the cost of one look per node; a tree built otherwise is walked in post order.
    const auto size = static_cast<int>(t.nodes.size());
    bool ordered = true;
    for (int n = 0; ordered && n < size; ++n) {
        ordered = nodes[n].left < n && nodes[n].right < n;
    }
    if (ordered) {
        for (int n = 0; n < size; ++n) {
            visit(n);
        }
    } else {
        for (const int n : post_order(t, t.root)) {
            visit(n);
        }
    }
    return count[t.root];
}

}  // namespace detail

// Splits the byte values into blocks such that each given set is a union of blocks. Blocks are
// numbered by their lowest byte value, so the result does not depend on the order of the sets.
// Returns the block of each byte value.
constexpr std::array<int, 256> partition_bytes(const dynamic_array<byte_set> &sets)
{
    // Each block's four words side by side: refining a block by a set is a few word operations,
    // one statement for a block the set leaves whole.
    std::uint64_t w[4 * 256]{};
    w[0] = w[1] = w[2] = w[3] = ~std::uint64_t{0};
    std::size_t count = 1;
    for (const byte_set &s : sets) {
        const std::uint64_t *m = s.words;
        const std::size_t before = count;
        for (std::size_t i = 0; i < before; ++i) {
            std::uint64_t *blk = w + 4 * i;
            if (((blk[0] & m[0]) | (blk[1] & m[1]) | (blk[2] & m[2]) | (blk[3] & m[3])) != 0 &&
                ((blk[0] & ~m[0]) | (blk[1] & ~m[1]) | (blk[2] & ~m[2]) | (blk[3] & ~m[3])) != 0) {
                std::uint64_t *out = w + 4 * count++;
                out[0] = blk[0] & ~m[0], out[1] = blk[1] & ~m[1], out[2] = blk[2] & ~m[2],
                out[3] = blk[3] & ~m[3];
                blk[0] &= m[0], blk[1] &= m[1], blk[2] &= m[2], blk[3] &= m[3];
            }
        }
    }
    // Number the blocks by their lowest byte: a walk over the byte values meets each block first
    // at its lowest byte.
    int found[256]{};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            for (std::uint64_t bits = w[4 * i + k]; bits != 0; bits &= bits - 1) {
                found[k * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))] =
                    static_cast<int>(i);
            }
        }
    }
    int number[256]{};
    int numbered = 0;
    std::array<int, 256> block_of{};
    int *out = block_of.data();
    for (std::size_t b = 0; b < 256; ++b) {
        const int i = found[b];
        out[b] = (number[i] = number[i] == 0 ? ++numbered : number[i]) - 1;  // from 1 in number
    }
    return block_of;
}

// The rule list of the parsed trees, simplified: stacked repetitions joined where that keeps
// their strings, repetitions of what matches only the empty string left out. exclusive: the mask
// of exclusive conditions (bit c for condition c); active_in: by rule, the mask of the conditions
// it names, 0 or none for no list.
constexpr rule_list simplify(parsed_rules &&parsed, int conditions = 1, std::uint64_t exclusive = 0,
                             std::span<const std::uint64_t> active_in = {})
{
    rule_list list;
    list.conditions = conditions;
    const std::uint64_t all =
        conditions >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << conditions) - 1;
    for (std::size_t r = 0; r < parsed.trees.size(); ++r) {
        const std::uint64_t named = r < active_in.size() ? active_in[r] : 0;
        list.active.push_back(named != 0 ? named & all : all & ~exclusive);
    }
    list.line_start = parsed.line_start;
    list.trail = parsed.trail;
    for (const char l : list.line_start) {
        list.line_starts = list.line_starts || l != 0;
    }
    dynamic_array<byte_set> sets;
    for (syntax_tree &t : parsed.trees) {
        list.positions += detail::simplify_tree(t, max_positions);
        for (const syntax_node &n : t.nodes) {
            if (n.kind == node_kind::bytes) {
                sets.push_back(n.set);
            }
        }
    }
    list.block_of = partition_bytes(sets);
    for (const int k : list.block_of) {
        list.blocks = k + 1 > list.blocks ? k + 1 : list.blocks;
    }
    list.trees = static_cast<dynamic_array<syntax_tree> &&>(parsed.trees);
    return list;
}

}  // namespace tablescan::rules

#endif
