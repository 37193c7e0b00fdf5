// The minimise pass: the automaton of the subset construction made minimal. Blocks that lead
// everywhere alike are joined into one column before minimising (to make it cheaper) and after
// (where more of them do); states are merged by partition refinement, starting from the winners:
// Hopcroft's, O(n log n), with Moore's plain one beside it.
#ifndef TABLESCAN_RULES_MINIMISE_HPP
#define TABLESCAN_RULES_MINIMISE_HPP

#include <cstddef>
#include <cstdint>

#include "dynamic_array.hpp"
#include "hash.hpp"
#include "subsets.hpp"

namespace tablescan::rules {

// The automaton with blocks that lead everywhere alike joined into one column. Returns it, and
// sets group[b] to the new column of each old one; columns keep the order of their first block.
constexpr block_automaton merge_columns(const block_automaton &dfa, dynamic_array<int> &group)
{
    const int n = dfa.states;
    const int blocks = dfa.blocks;
    const int *next = dfa.next.data();
    // Each column's hash, built down the rows.
    dynamic_array<std::uint64_t> hash(static_cast<std::size_t>(blocks), hash_start);
    std::uint64_t *h = hash.data();
    for (int s = 0; s < n; ++s) {
        const int *row = next + s * blocks;
        for (int b = 0; b < blocks; ++b) {
            h[b] = (h[b] ^ static_cast<std::uint64_t>(row[b] + 2)) * hash_multiplier;
        }
    }
    group.assign(static_cast<std::size_t>(blocks), -1);
    dynamic_array<int> first;  // the first block of each column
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

namespace detail {

// The automaton's successors with the dead state made explicit as state dfa.states, its own
// successor on every block.
constexpr dynamic_array<int> explicit_successors(const block_automaton &dfa)
{
    const int n = dfa.states;
    dynamic_array<int> succ(static_cast<std::size_t>((n + 1) * dfa.blocks), n);
    for (int i = 0; i < n * dfa.blocks; ++i) {
        const int to = dfa.next[static_cast<std::size_t>(i)];
        succ[static_cast<std::size_t>(i)] = to < 0 ? n : to;
    }
    return succ;
}

// The partition both refinements start from: states by their winner, the dead state with those
// that win nothing, each start state alone. Returns the number of parts.
constexpr int initial_parts(const block_automaton &dfa, int *part)
{
    const int n = dfa.states;
    int most = 0;
    for (const int w : dfa.winner) {
        most = w > most ? w : most;
    }
    dynamic_array<int> id(static_cast<std::size_t>(most + 1 + dfa.starts), -1);
    int parts = 0;
    for (int s = 0; s <= n; ++s) {
        const int key =
            s < dfa.starts ? most + 1 + s : (s == n ? 0 : dfa.winner[static_cast<std::size_t>(s)]);
        if (id[static_cast<std::size_t>(key)] == -1) {
            id[static_cast<std::size_t>(key)] = parts++;
        }
        part[s] = id[static_cast<std::size_t>(key)];
    }
    return parts;
}

// Moore's refinement: states split by their signature (their part and their successors' parts)
// until no part splits. A part keeps its number for the states of its first signature, the
// others take new numbers, and a part is looked at again only where a successor of one of its
// states changed number in the round before: the others' signatures are as they were, so they
// cannot split. Plain and cheap to evaluate at compile time, but one round per state on a long
// chain: quadratic in the number of states at worst. Returns the parts, or -1 once its work, in
// rough statements, passes budget (0: no budget).
constexpr int refine_by_rounds(const int *succ, int total, int blocks, int *part, int parts,
                               long long budget = 0)
{
    long long work = 0;
    const auto n = static_cast<std::size_t>(total);
    // The predecessors of each state, on any block, once each, grouped by a counting sort. A
    // state's successors are read in order of state, so a repeated predecessor is the last one.
    dynamic_array<int> pred_start_v(n + 1, 0), last_v(n, -1);
    int *pred_start = pred_start_v.data();
    int *last = last_v.data();
    for (int i = 0; i < total * blocks; ++i) {
        if (last[succ[i]] != i / blocks) {
            last[succ[i]] = i / blocks;
            ++pred_start[succ[i] + 1];
        }
    }
    for (int t = 0; t < total; ++t) {
        pred_start[t + 1] += pred_start[t];
        last[t] = -1;
    }
    dynamic_array<int> pred_v(static_cast<std::size_t>(pred_start[total]), 0);
    int *pred = pred_v.data();
    {
        dynamic_array<int> fill_v;
        fill_v.assign(pred_start, pred_start + total);
        int *fill = fill_v.data();
        for (int i = 0; i < total * blocks; ++i) {
            if (last[succ[i]] != i / blocks) {
                last[succ[i]] = i / blocks;
                pred[fill[succ[i]]++] = i / blocks;
            }
        }
    }
    const int width = blocks + 1;
    dynamic_array<int> signature_v(n * static_cast<std::size_t>(width), 0);
    int *signature = signature_v.data();
    index_table table(n);  // by signature: the first state of it in this round
    dynamic_array<int> next_part_v(n, 0);
    int *next_part = next_part_v.data();
    // By part: its states, whether it stays as it is in this round (no successor of its states
    // moved), and the last round in which a signature of it kept its number.
    dynamic_array<int> size_v(n, 0), kept_v(n, -1);
    dynamic_array<char> still_v(n, 0), moved_v(n, 0);  // moved: by state, in the last round
    int *size = size_v.data();
    int *kept = kept_v.data();
    char *still = still_v.data();
    char *moved = moved_v.data();
    for (int s = 0; s < total; ++s) {
        ++size[part[s]];
    }
    for (int round = 0;; ++round) {
        work += 8 * static_cast<long long>(total) + parts;
        if (budget != 0 && work > budget) {
            return -1;
        }
        table.clear();
        for (int s = 0; s < total; ++s) {
            const int p = part[s];
            if (still[p] != 0 || size[p] == 1) {
                next_part[s] = p;  // a part of one state cannot split
                continue;
            }
            int *sig = signature + s * width;
            const int *row = succ + s * blocks;
            work += 4 * width + 16;
            sig[0] = p;
            std::uint64_t h = hash_step(hash_start, static_cast<std::uint64_t>(p));
            for (int b = 0; b < blocks; ++b) {
                h = (h ^ static_cast<std::uint64_t>(sig[b + 1] = part[row[b]])) * hash_multiplier;
            }
            const int found = table.find_or_add(h, s, [&](int other) {
                const int *o = signature + other * width;
                int j = 0;
                while (j < width && sig[j] == o[j]) {
                    ++j;
                }
                return j == width;
            });
            if (found >= 0) {
                next_part[s] = next_part[found];
            } else if (kept[p] != round) {
                kept[p] = round;
                next_part[s] = p;
            } else {
                next_part[s] = parts++;
            }
        }
        bool changed = false;
        for (int s = 0; s < total; ++s) {
            if (next_part[s] != part[s]) {
                --size[part[s]];
                ++size[next_part[s]];
                part[s] = next_part[s];
                moved[s] = 1;
                changed = true;
            }
        }
        if (!changed) {
            return parts;
        }
        for (int p = 0; p < parts; ++p) {
            still[p] = 1;
        }
        for (int t = 0; t < total; ++t) {
            if (moved[t] != 0) {
                moved[t] = 0;
                work += pred_start[t + 1] - pred_start[t];
                for (int i = pred_start[t]; i < pred_start[t + 1]; ++i) {
                    still[part[pred[i]]] = 0;
                }
            }
        }
    }
}

// Hopcroft's refinement: parts are split by (part, block) splitters, and of the two halves of a
// split only the smaller is queued again where the whole was not queued, so each state enters
// O(log n) splitters per block: O(blocks n log n) whatever the shape. Returns the parts.
constexpr int refine_by_splitters(const int *succ, int total, int blocks, int *part, int parts)
{
    // The predecessors of each (block, state), grouped by a counting sort.
    const auto keys = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(total);
    dynamic_array<int> pred_start(keys + 1, 0);
    for (int s = 0; s < total; ++s) {
        for (int b = 0; b < blocks; ++b) {
            ++pred_start[static_cast<std::size_t>(b * total + succ[s * blocks + b]) + 1];
        }
    }
    for (std::size_t k = 0; k < keys; ++k) {
        pred_start[k + 1] += pred_start[k];
    }
    dynamic_array<int> pred(keys, 0);
    {
        dynamic_array<int> fill;
        fill.assign(pred_start.begin(), pred_start.end() - 1);
        for (int s = 0; s < total; ++s) {
            for (int b = 0; b < blocks; ++b) {
                pred[static_cast<std::size_t>(
                    fill[static_cast<std::size_t>(b * total + succ[s * blocks + b])]++)] = s;
            }
        }
    }
    // The parts as ranges of one array of states; a state's place in it.
    const auto n = static_cast<std::size_t>(total);
    dynamic_array<int> elems(n, 0), place(n, 0), first(n + 1, 0), end(n + 1, 0), marked(n + 1, 0);
    {
        dynamic_array<int> size(static_cast<std::size_t>(parts) + 1, 0);
        for (int s = 0; s < total; ++s) {
            ++size[static_cast<std::size_t>(part[s]) + 1];
        }
        for (int p = 0; p < parts; ++p) {
            size[static_cast<std::size_t>(p) + 1] += size[static_cast<std::size_t>(p)];
            first[static_cast<std::size_t>(p)] = size[static_cast<std::size_t>(p)];
            end[static_cast<std::size_t>(p)] = size[static_cast<std::size_t>(p)];
        }
        for (int s = 0; s < total; ++s) {
            const int i = end[static_cast<std::size_t>(part[s])]++;
            elems[static_cast<std::size_t>(i)] = s;
            place[static_cast<std::size_t>(s)] = i;
        }
    }
    dynamic_array<char> queued(n * static_cast<std::size_t>(blocks), false);
    dynamic_array<int> work;  // splitters as part * blocks + block
    for (int p = 0; p < parts; ++p) {
        for (int b = 0; b < blocks; ++b) {
            work.push_back(p * blocks + b);
            queued[static_cast<std::size_t>(p * blocks + b)] = true;
        }
    }
    dynamic_array<int> splitter, touched;
    while (!work.empty()) {
        const int item = work.back();
        work.pop_back();
        queued[static_cast<std::size_t>(item)] = false;
        const int p = item / blocks;
        const int b = item % blocks;
        // The splitter's states are copied first: marking moves states inside their parts.
        splitter.assign(elems.begin() + first[static_cast<std::size_t>(p)],
                        elems.begin() + end[static_cast<std::size_t>(p)]);
        for (const int t : splitter) {
            const auto key = static_cast<std::size_t>(b * total + t);
            for (int i = pred_start[key]; i < pred_start[key + 1]; ++i) {
                const int s = pred[static_cast<std::size_t>(i)];
                const auto q = static_cast<std::size_t>(part[s]);
                if (marked[q] == 0) {
                    touched.push_back(static_cast<int>(q));
                }
                // Move s to the marked front of its part.
                const int to = first[q] + marked[q]++;
                const int other = elems[static_cast<std::size_t>(to)];
                const int from = place[static_cast<std::size_t>(s)];
                elems[static_cast<std::size_t>(to)] = s;
                place[static_cast<std::size_t>(s)] = to;
                elems[static_cast<std::size_t>(from)] = other;
                place[static_cast<std::size_t>(other)] = from;
            }
        }
        for (const int qi : touched) {
            const auto q = static_cast<std::size_t>(qi);
            const int m = marked[q];
            marked[q] = 0;
            if (first[q] + m == end[q]) {
                continue;  // every state of the part leads into the splitter
            }
            // The marked states become a new part r.
            const auto r = static_cast<std::size_t>(parts++);
            first[r] = first[q];
            end[r] = first[q] + m;
            first[q] += m;
            for (int i = first[r]; i < end[r]; ++i) {
                part[elems[static_cast<std::size_t>(i)]] = static_cast<int>(r);
            }
            const bool r_smaller = end[r] - first[r] <= end[q] - first[q];
            for (int c = 0; c < blocks; ++c) {
                const auto qc = q * static_cast<std::size_t>(blocks) + static_cast<std::size_t>(c);
                const auto rc = r * static_cast<std::size_t>(blocks) + static_cast<std::size_t>(c);
                const std::size_t add = queued[qc] || r_smaller ? rc : qc;
                if (!queued[add]) {
                    queued[add] = true;
                    work.push_back(static_cast<int>(add));
                }
            }
        }
        touched.clear();
    }
    return parts;
}

// The minimal automaton of dfa from its coarsest stable partition: parts renumbered in order of
// first reach from the start states (0 to dfa.starts - 1), the dead state's part left out, blocks
// kept.
constexpr block_automaton from_parts(const block_automaton &dfa, const int *succ, const int *part,
                                     int parts)
{
    const int blocks = dfa.blocks;
    const int dead_part = part[dfa.states];
    dynamic_array<int> number(static_cast<std::size_t>(parts), -1);
    dynamic_array<int> representative;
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

}  // namespace detail

// How minimise_states refines: by splitters (Hopcroft, O(n log n)), or by rounds (Moore, the
// plain method it replaces, kept for the compile-time route, whose automata are small and whose
// evaluation cost is measured, and for tests that compare the two).
enum class refinement { splitters, rounds };

namespace detail {

// minimise_states, with Moore's refinement stopped once its work passes budget (0: none), which
// sets over_budget and returns no automaton.
constexpr block_automaton minimal_states(const block_automaton &dfa, refinement how,
                                         long long budget, bool &over_budget)
{
    const int total = dfa.states + 1;
    const dynamic_array<int> succ = explicit_successors(dfa);
    dynamic_array<int> part(static_cast<std::size_t>(total), 0);
    int parts = initial_parts(dfa, part.data());
    parts = how == refinement::splitters
                ? refine_by_splitters(succ.data(), total, dfa.blocks, part.data(), parts)
                : refine_by_rounds(succ.data(), total, dfa.blocks, part.data(), parts, budget);
    if (parts < 0) {
        over_budget = true;
        return {};
    }
    return from_parts(dfa, succ.data(), part.data(), parts);
}

}  // namespace detail

// The minimal automaton equivalent to dfa, in which the start state stays a state of its own:
// states renumbered in order of first reach from the start state (0), blocks kept. Both
// refinements find the same coarsest partition, so they give the same automaton.
constexpr block_automaton minimise_states(const block_automaton &dfa,
                                          refinement how = refinement::splitters)
{
    bool over_budget = false;
    return detail::minimal_states(dfa, how, 0, over_budget);
}

// The minimal automaton, over columns, and the column each block of the rule list went to.
struct minimal_automaton {
    block_automaton dfa;
    dynamic_array<int> column_of_block;
    bool over_budget = false;  // Moore's refinement stopped at its budget: nothing else filled in
};

// Joining the columns first makes refining cheaper where many blocks lead alike (the large
// lists of the build step); without it the same automaton comes out, since states equivalent
// over the blocks are equivalent over the columns, and a walk over the blocks in order reaches
// the states in the order a walk over the columns does. merge_first false leaves it out, where
// the blocks are few and hashing every column costs more than it saves.
constexpr minimal_automaton minimise(const block_automaton &dfa,
                                     refinement how = refinement::splitters,
                                     bool merge_first = true, long long budget = 0)
{
    dynamic_array<int> before, after;
    minimal_automaton out;
    if (merge_first) {
        out.dfa = merge_columns(dfa, before);
    } else {
        before.assign(static_cast<std::size_t>(dfa.blocks), 0);
        for (int b = 0; b < dfa.blocks; ++b) {
            before[static_cast<std::size_t>(b)] = b;
        }
    }
    const block_automaton states =
        detail::minimal_states(merge_first ? out.dfa : dfa, how, budget, out.over_budget);
    if (out.over_budget) {
        return out;
    }
    out.dfa = merge_columns(states, after);
    out.column_of_block.assign(before.size(), 0);
    for (std::size_t b = 0; b < before.size(); ++b) {
        out.column_of_block[b] = after[static_cast<std::size_t>(before[b])];
    }
    return out;
}

}  // namespace tablescan::rules

#endif
