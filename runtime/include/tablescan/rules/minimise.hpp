// The minimise pass: the automaton of the subset construction made minimal. Blocks that lead
// everywhere alike are joined into one column before minimising (to make it cheaper) and after
// (where more of them do); states are merged by partition refinement (Moore), starting from the
// winners.
#ifndef TABLESCAN_RULES_MINIMISE_HPP
#define TABLESCAN_RULES_MINIMISE_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hash.hpp"
#include "subsets.hpp"

namespace tablescan::rules {

// The automaton with blocks that lead everywhere alike joined into one column. Returns it, and
// sets group[b] to the new column of each old one; columns keep the order of their first block.
constexpr block_automaton merge_columns(const block_automaton &dfa, std::vector<int> &group)
{
    const int n = dfa.states;
    const int blocks = dfa.blocks;
    const int *next = dfa.next.data();
    // Each column's hash, built down the rows.
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(blocks), hash_start);
    std::uint64_t *h = hash.data();
    for (int s = 0; s < n; ++s) {
        const int *row = next + s * blocks;
        for (int b = 0; b < blocks; ++b) {
            h[b] = hash_step(h[b], static_cast<std::uint64_t>(row[b] + 2));
        }
    }
    group.assign(static_cast<std::size_t>(blocks), -1);
    std::vector<int> first;  // the first block of each column
    index_table columns(static_cast<std::size_t>(blocks));
    for (int b = 0; b < blocks; ++b) {
        const int g = columns.find_or_add(h[b], static_cast<int>(first.size()), [&](int c) {
            const int a = first[static_cast<std::size_t>(c)];
            for (int s = 0; s < n; ++s) {
                if (next[s * blocks + a] != next[s * blocks + b]) {
                    return false;
                }
            }
            return true;
        });
        if (g >= 0) {
            group[static_cast<std::size_t>(b)] = g;
        } else {
            group[static_cast<std::size_t>(b)] = static_cast<int>(first.size());
            first.push_back(b);
        }
    }
    block_automaton out;
    out.states = n;
    out.starts = dfa.starts;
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
constexpr block_automaton minimise_states(const block_automaton &dfa)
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
        // Initial partition: the winner, each start state alone.
        int most = 0;
        for (const int w : dfa.winner) {
            most = w > most ? w : most;
        }
        std::vector<int> id(static_cast<std::size_t>(most + 1 + dfa.starts), -1);
        for (int s = 0; s < total; ++s) {
            const int key = s < dfa.starts
                                ? most + 1 + s
                                : (s == dead ? 0 : dfa.winner[static_cast<std::size_t>(s)]);
            if (id[static_cast<std::size_t>(key)] == -1) {
                id[static_cast<std::size_t>(key)] = parts++;
            }
            part[s] = id[static_cast<std::size_t>(key)];
        }
    }
    const int width = blocks + 1;
    std::vector<int> signature_v(static_cast<std::size_t>(total * width), 0);
    int *signature = signature_v.data();
    index_table table(static_cast<std::size_t>(total));  // parts by their signatures
    std::vector<int> next_part_v(static_cast<std::size_t>(total), 0);
    int *next_part = next_part_v.data();
    std::vector<int> first_v(static_cast<std::size_t>(total), 0);  // the first state of each part
    int *first = first_v.data();
    for (;;) {
        table.clear();
        int next_parts = 0;
        for (int s = 0; s < total; ++s) {
            int *sig = signature + s * width;
            const int *row = succ + s * blocks;
            sig[0] = part[s];
            std::uint64_t h = hash_step(hash_start, static_cast<std::uint64_t>(part[s]));
            for (int b = 0; b < blocks; ++b) {
                sig[b + 1] = part[row[b]];
                h = hash_step(h, static_cast<std::uint64_t>(sig[b + 1]));
            }
            int found = table.find_or_add(h, next_parts, [&](int p) {
                const int *other = signature + first[p] * width;
                int j = 0;
                while (j < width && sig[j] == other[j]) {
                    ++j;
                }
                return j == width;
            });
            if (found == -1) {
                found = next_parts++;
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
    // Renumber the parts by first reach from the start states, leaving out the dead state's.
    const int dead_part = part[dead];
    std::vector<int> number(static_cast<std::size_t>(parts), -1);
    std::vector<int> representative;
    for (int k = 0; k < dfa.starts; ++k) {
        number[static_cast<std::size_t>(part[k])] = k;
        representative.push_back(k);
    }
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
    min.starts = dfa.starts;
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

// The minimal automaton, over columns, and the column each block of the rule list went to.
struct minimal_automaton {
    block_automaton dfa;
    std::vector<int> column_of_block;
};

constexpr minimal_automaton minimise(const block_automaton &dfa)
{
    std::vector<int> before, after;
    minimal_automaton out;
    out.dfa = merge_columns(minimise_states(merge_columns(dfa, before)), after);
    out.column_of_block.assign(before.size(), 0);
    for (std::size_t b = 0; b < before.size(); ++b) {
        out.column_of_block[b] = after[static_cast<std::size_t>(before[b])];
    }
    return out;
}

}  // namespace tablescan::rules

#endif
