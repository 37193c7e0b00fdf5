// From syntax trees to a minimal deterministic automaton over byte blocks.
//
// 1. Positions (one per byte-set leaf, counted repetitions written out as copies) with their
//    follow sets, for all rules at once and the catch-all rule last.
// 2. The subset construction over the blocks of partition_bytes: a state is the set of positions
//    the last byte matched; its winner is the lowest rule that one of them ends.
// 3. Joining the blocks that every state treats alike (merge_columns), and minimisation by
//    partition refinement (Moore), starting from the winners.
#ifndef TABLESCAN_RULES_AUTOMATON_HPP
#define TABLESCAN_RULES_AUTOMATON_HPP

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_set.hpp"
#include "pattern_parser.hpp"

namespace tablescan::rules {

// The positions of a rule list: the Glushkov automaton.
struct position_set {
    int count = 0;  // positions
    int words = 0;  // 64-bit words per set of positions
    std::vector<byte_set> bytes;
    std::vector<int> rule;                // the rule each position belongs to
    std::vector<char> ends_rule;          // a match of its rule can end at the position
    std::vector<std::uint64_t> follow;    // count x words
    std::vector<std::uint64_t> initial;   // words: the positions a match can start at
    std::vector<char> nullable;           // by rule, from 1
    std::vector<char> can_match_newline;  // by rule, from 1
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
            f(w * 64 + std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
}

// The number of positions of a subtree with its repetitions written out, saturating at limit.
constexpr long long positions_of(const syntax_tree &t, int n, long long limit)
{
    const syntax_node &node = t.nodes[static_cast<std::size_t>(n)];
    long long r = 0;
    switch (node.kind) {
    case node_kind::bytes:
        r = 1;
        break;
    case node_kind::concat:
    case node_kind::alternation:
        r = positions_of(t, node.left, limit) + positions_of(t, node.right, limit);
        break;
    case node_kind::repeat: {
        const long long copies = node.max == -1 ? (node.min > 0 ? node.min : 1) : node.max;
        r = positions_of(t, node.left, limit) * copies;
        break;
    }
    }
    return r > limit ? limit + 1 : r;
}

struct fragment {
    bool nullable = false;
    std::vector<std::uint64_t> first, last;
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
            std::vector<int> operands;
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
            std::vector<int> operands;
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
    static constexpr void set_bit(std::vector<std::uint64_t> &s, int p)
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
    // e{n,m} as n copies followed by m - n optional ones; e{n,} as n copies (one at least) of
    // which the last repeats.
    constexpr fragment repeat(const syntax_tree &t, const syntax_node &node)
    {
        const int copies = node.max == -1 ? (node.min > 0 ? node.min : 1) : node.max;
        fragment f = empty();
        f.nullable = true;
        for (int i = 0; i < copies; ++i) {
            fragment g = build(t, node.left);
            if (i >= node.min) {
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

// The positions of the given trees, rule i + 1 being trees[i], and of the catch-all rule.
constexpr position_set build_positions(const std::vector<syntax_tree> &trees, int total)
{
    position_set ps;
    ps.count = total + 1;
    ps.words = (ps.count + 63) / 64;
    const auto count = static_cast<std::size_t>(ps.count);
    const auto words = static_cast<std::size_t>(ps.words);
    ps.bytes.assign(count, {});
    ps.rule.assign(count, 0);
    ps.ends_rule.assign(count, false);
    ps.follow.assign(count * words, 0);
    ps.initial.assign(words, 0);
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
        detail::or_into(ps.initial.data(), f.first.data(), ps.words);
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
    ps.initial[last / 64] |= std::uint64_t{1} << (last % 64);
    ps.can_match_newline[rules] = true;
    return ps;
}

// A deterministic automaton over blocks. State 0 is the start state; a transition of -1 leads
// nowhere (the dead state).
struct block_automaton {
    int states = 0;
    int blocks = 0;
    std::vector<int> next;    // states x blocks
    std::vector<int> winner;  // by state; 0: accepts nothing

    constexpr int at(int s, int b) const { return next[static_cast<std::size_t>(s * blocks + b)]; }
};

// What the subset construction learnt about the rules: for each rule, whether it wins in some
// state, and if not, the rule that beat it in the first state that accepts it.
struct rule_outcome {
    std::vector<char> wins;
    std::vector<int> beaten_by;
};

struct subset_result {
    block_automaton dfa;
    rule_outcome outcome;
    bool over_budget = false;  // stopped: more than max_states states or more work than budget
    bool too_many_states = false;
};

// The subset construction. work counts roughly the word operations done, and stops the
// construction once it passes budget (0: no budget). The inner loops work on raw pointers: at
// compile time every call of an element accessor costs evaluation steps.
constexpr subset_result build_subsets(const position_set &ps, const std::array<int, 256> &block_of,
                                      int blocks, int max_states, long long budget)
{
    subset_result result;
    const int words = ps.words;
    const auto w = static_cast<std::size_t>(words);
    // The blocks each position's byte set is made of. Each block lies wholly inside or outside
    // every set, so its lowest byte stands for it.
    std::vector<int> lowest_byte(static_cast<std::size_t>(blocks), -1);
    for (int b = 255; b >= 0; --b) {
        lowest_byte[static_cast<std::size_t>(block_of[static_cast<std::size_t>(b)])] = b;
    }
    std::vector<int> class_start(static_cast<std::size_t>(ps.count) + 1, 0);
    std::vector<int> class_list;
    for (int p = 0; p < ps.count; ++p) {
        const byte_set &bytes = ps.bytes[static_cast<std::size_t>(p)];
        for (int k = 0; k < blocks; ++k) {
            if (bytes.has(lowest_byte[static_cast<std::size_t>(k)])) {
                class_list.push_back(k);
            }
        }
        class_start[static_cast<std::size_t>(p) + 1] = static_cast<int>(class_list.size());
    }
    const int *starts = class_start.data();
    const int *list = class_list.data();
    const std::uint64_t *follow = ps.follow.data();
    std::vector<int> rule_end(static_cast<std::size_t>(ps.count), 0);  // the rule a position ends
    for (std::size_t p = 0; p < rule_end.size(); ++p) {
        rule_end[p] = ps.ends_rule[p] ? ps.rule[p] : 0;
    }
    const int *ends = rule_end.data();
    long long work = static_cast<long long>(ps.count) * blocks;

    // State 0, the start state, is the empty set; every other state is the set of positions
    // that the last byte matched.
    std::vector<std::uint64_t> sets(w, 0);  // states x words
    std::vector<int> table(64, -1);         // hash table of state numbers
    auto hash_of = [words](const std::uint64_t *set) {
        std::uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < words; ++i) {
            h = (h ^ set[i]) * 1099511628211ull;
            h ^= h >> 29;
        }
        return h;
    };
    auto insert_slot = [&](std::vector<int> &t, int state) {
        const std::size_t mask = t.size() - 1;
        std::size_t i =
            static_cast<std::size_t>(hash_of(&sets[static_cast<std::size_t>(state) * w])) & mask;
        while (t[i] != -1) {
            i = (i + 1) & mask;
        }
        t[i] = state;
    };
    insert_slot(table, 0);
    int states = 1;
    block_automaton &dfa = result.dfa;
    dfa.blocks = blocks;
    const auto rules = ps.nullable.size() - 1;
    result.outcome.wins.assign(rules + 1, false);
    result.outcome.beaten_by.assign(rules + 1, 0);
    std::vector<std::uint64_t> moves_v(static_cast<std::size_t>(blocks) * w, 0);
    std::uint64_t *moves = moves_v.data();
    std::vector<std::uint64_t> candidates_v(w, 0);
    std::uint64_t *candidates = candidates_v.data();
    std::vector<int> row(static_cast<std::size_t>(blocks), -1);
    for (int s = 0; s < states; ++s) {
        for (int i = 0; i < blocks * words; ++i) {
            moves[i] = 0;
        }
        int winner = 0;
        {
            const std::uint64_t *here = sets.data() + static_cast<std::size_t>(s) * w;
            for (int i = 0; i < words; ++i) {
                candidates[i] = s == 0 ? ps.initial[static_cast<std::size_t>(i)] : 0;
            }
            for (int wd = 0; wd < words; ++wd) {
                for (std::uint64_t bits = here[wd]; bits != 0; bits &= bits - 1) {
                    const int p = wd * 64 + std::countr_zero(bits);
                    const int r = ends[p];
                    if (r != 0 && (winner == 0 || r < winner)) {
                        winner = r;
                    }
                    const std::uint64_t *f = follow + p * words;
                    for (int i = 0; i < words; ++i) {
                        candidates[i] |= f[i];
                    }
                    work += words + 2;
                }
            }
            for (int wd = 0; wd < words; ++wd) {
                for (std::uint64_t bits = here[wd]; bits != 0; bits &= bits - 1) {
                    const int p = wd * 64 + std::countr_zero(bits);
                    const int r = ends[p];
                    if (r == 0) {
                        continue;
                    }
                    if (r == winner) {
                        result.outcome.wins[static_cast<std::size_t>(r)] = true;
                    } else if (result.outcome.beaten_by[static_cast<std::size_t>(r)] == 0) {
                        result.outcome.beaten_by[static_cast<std::size_t>(r)] = winner;
                    }
                }
            }
        }
        for (int wd = 0; wd < words; ++wd) {
            for (std::uint64_t bits = candidates[wd]; bits != 0; bits &= bits - 1) {
                const int p = wd * 64 + std::countr_zero(bits);
                const std::uint64_t bit = std::uint64_t{1} << (p % 64);
                for (int i = starts[p]; i < starts[p + 1]; ++i) {
                    moves[list[i] * words + wd] |= bit;
                }
                work += starts[p + 1] - starts[p] + 2;
            }
        }
        dfa.winner.push_back(winner);
        for (int k = 0; k < blocks; ++k) {
            const std::uint64_t *m = moves + k * words;
            bool any = false;
            for (int i = 0; i < words; ++i) {
                any = any || m[i] != 0;
            }
            if (!any) {
                row[static_cast<std::size_t>(k)] = -1;
                continue;
            }
            work += 4 * (words + 2);
            const std::size_t mask = table.size() - 1;
            std::size_t i = static_cast<std::size_t>(hash_of(m)) & mask;
            int found = -1;
            while (table[i] != -1) {
                const std::uint64_t *other = sets.data() + static_cast<std::size_t>(table[i]) * w;
                int j = 0;
                while (j < words && other[j] == m[j]) {
                    ++j;
                }
                if (j == words) {
                    found = table[i];
                    break;
                }
                i = (i + 1) & mask;
            }
            if (found == -1) {
                if (states == max_states) {
                    result.too_many_states = true;
                    return result;
                }
                found = states++;
                sets.insert(sets.end(), m, m + words);
                table[i] = found;
                if (static_cast<std::size_t>(states) * 2 > table.size()) {
                    std::vector<int> bigger(table.size() * 2, -1);
                    for (const int x : table) {
                        if (x != -1) {
                            insert_slot(bigger, x);
                        }
                    }
                    table = bigger;
                }
            }
            row[static_cast<std::size_t>(k)] = found;
        }
        dfa.next.insert(dfa.next.end(), row.begin(), row.end());
        work += blocks * 2;
        if (budget != 0 && work > budget) {
            result.over_budget = true;
            return result;
        }
    }
    dfa.states = states;
    return result;
}

// The automaton with blocks that lead everywhere alike joined into one column. Returns it, and
// sets group[b] to the new column of each old one; columns keep the order of their first block.
constexpr block_automaton merge_columns(const block_automaton &dfa, std::vector<int> &group)
{
    const int n = dfa.states;
    const int blocks = dfa.blocks;
    const int *next = dfa.next.data();
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(blocks), 0);
    std::uint64_t *h = hash.data();
    for (int s = 0; s < n; ++s) {
        const int *row = next + s * blocks;
        for (int b = 0; b < blocks; ++b) {
            h[b] = (h[b] ^ static_cast<std::uint64_t>(row[b] + 2)) * 1099511628211ull;
        }
    }
    group.assign(static_cast<std::size_t>(blocks), -1);
    std::vector<int> first;  // the first block of each column
    for (int b = 0; b < blocks; ++b) {
        for (std::size_t g = 0; g < first.size() && group[static_cast<std::size_t>(b)] < 0; ++g) {
            const int a = first[g];
            if (h[a] != h[b]) {
                continue;
            }
            bool equal = true;
            for (int s = 0; s < n && equal; ++s) {
                equal = next[s * blocks + a] == next[s * blocks + b];
            }
            if (equal) {
                group[static_cast<std::size_t>(b)] = static_cast<int>(g);
            }
        }
        if (group[static_cast<std::size_t>(b)] < 0) {
            group[static_cast<std::size_t>(b)] = static_cast<int>(first.size());
            first.push_back(b);
        }
    }
    block_automaton out;
    out.states = n;
    out.blocks = static_cast<int>(first.size());
    out.winner = dfa.winner;
    out.next.assign(static_cast<std::size_t>(n) * first.size(), 0);
    int *to = out.next.data();
    for (int s = 0; s < n; ++s) {
        for (int g = 0; g < out.blocks; ++g) {
            to[s * out.blocks + g] = next[s * blocks + first[static_cast<std::size_t>(g)]];
        }
    }
    return out;
}

// The minimal automaton equivalent to dfa, in which the start state stays a state of its own:
// states renumbered in order of first reach from the start state (0), blocks kept.
constexpr block_automaton minimise(const block_automaton &dfa)
{
    const int n = dfa.states;
    const int dead = n;  // an explicit dead state, its own successor on every block
    const int total = n + 1;
    const int blocks = dfa.blocks;
    // Successors with the dead state made explicit.
    std::vector<int> succ_table(static_cast<std::size_t>(total * blocks), dead);
    int *succ = succ_table.data();
    for (int i = 0; i < n * blocks; ++i) {
        succ[i] = dfa.next[static_cast<std::size_t>(i)] < 0 ? dead
                                                            : dfa.next[static_cast<std::size_t>(i)];
    }
    std::vector<int> part_v(static_cast<std::size_t>(total), 0);
    int *part = part_v.data();
    int parts = 0;
    {
        // Initial partition: the winner, the start state alone.
        int most = 0;
        for (const int w : dfa.winner) {
            most = w > most ? w : most;
        }
        std::vector<int> id(static_cast<std::size_t>(most) + 2, -1);
        for (int s = 0; s < total; ++s) {
            const int key =
                s == 0 ? most + 1 : (s == dead ? 0 : dfa.winner[static_cast<std::size_t>(s)]);
            if (id[static_cast<std::size_t>(key)] == -1) {
                id[static_cast<std::size_t>(key)] = parts++;
            }
            part[s] = id[static_cast<std::size_t>(key)];
        }
    }
    const int width = blocks + 1;
    std::vector<int> signature_v(static_cast<std::size_t>(total * width), 0);
    int *signature = signature_v.data();
    int size = 64;
    while (size < total * 2) {
        size *= 2;
    }
    std::vector<int> table_v(static_cast<std::size_t>(size), -1);
    int *table = table_v.data();
    std::vector<int> next_part_v(static_cast<std::size_t>(total), 0);
    int *next_part = next_part_v.data();
    std::vector<int> first_v(static_cast<std::size_t>(total), 0);  // the first state of each part
    int *first = first_v.data();
    for (;;) {
        for (int i = 0; i < size; ++i) {
            table[i] = -1;
        }
        int next_parts = 0;
        for (int s = 0; s < total; ++s) {
            int *sig = signature + s * width;
            const int *row = succ + s * blocks;
            sig[0] = part[s];
            std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(part[s]);
            for (int b = 0; b < blocks; ++b) {
                sig[b + 1] = part[row[b]];
                h = (h ^ static_cast<std::uint64_t>(sig[b + 1])) * 1099511628211ull;
            }
            int i = static_cast<int>((h ^ (h >> 31)) & static_cast<std::uint64_t>(size - 1));
            int found = -1;
            while (table[i] != -1) {
                const int *other = signature + first[table[i]] * width;
                int j = 0;
                while (j < width && sig[j] == other[j]) {
                    ++j;
                }
                if (j == width) {
                    found = table[i];
                    break;
                }
                i = (i + 1) & (size - 1);
            }
            if (found == -1) {
                found = next_parts++;
                table[i] = found;
                first[found] = s;
            }
            next_part[s] = found;
        }
        const bool stable = next_parts == parts;
        for (int s = 0; s < total; ++s) {
            part[s] = next_part[s];
        }
        parts = next_parts;
        if (stable) {
            break;
        }
    }
    // Renumber the parts by first reach from the start state, leaving out the dead state's.
    const int dead_part = part[dead];
    std::vector<int> number(static_cast<std::size_t>(parts), -1);
    std::vector<int> representative;
    number[static_cast<std::size_t>(part[0])] = 0;
    representative.push_back(0);
    for (std::size_t i = 0; i < representative.size(); ++i) {
        const int *row = succ + representative[i] * blocks;
        for (int b = 0; b < blocks; ++b) {
            const auto pt = static_cast<std::size_t>(part[row[b]]);
            if (static_cast<int>(pt) != dead_part && number[pt] == -1) {
                number[pt] = static_cast<int>(representative.size());
                representative.push_back(row[b]);
            }
        }
    }
    block_automaton min;
    min.states = static_cast<int>(representative.size());
    min.blocks = blocks;
    min.next.assign(representative.size() * static_cast<std::size_t>(blocks), -1);
    int *to = min.next.data();
    for (std::size_t i = 0; i < representative.size(); ++i) {
        const int s = representative[i];
        min.winner.push_back(dfa.winner[static_cast<std::size_t>(s)]);
        const int *row = succ + s * blocks;
        for (int b = 0; b < blocks; ++b) {
            const int pt = part[row[b]];
            to[static_cast<int>(i) * blocks + b] =
                pt == dead_part ? -1 : number[static_cast<std::size_t>(pt)];
        }
    }
    return min;
}

}  // namespace tablescan::rules

#endif
