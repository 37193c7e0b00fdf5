// The subsets pass: the subset construction over the blocks of the rule list. A state is the set
// of positions the last byte matched; its winner is the lowest rule that one of them ends.
#ifndef TABLESCAN_RULES_SUBSETS_HPP
#define TABLESCAN_RULES_SUBSETS_HPP

#include <array>
#include <cstddef>
#include <cstdint>

#include "dynamic_array.hpp"
#include "hash.hpp"
#include "positions.hpp"
#include "simplify.hpp"

namespace tablescan::rules {

// A deterministic automaton over blocks. States 0 to starts - 1 are the start states (of the
// position set's starts); a transition of -1 leads nowhere (the dead state).
struct block_automaton {
    int states = 0;
    int blocks = 0;
    int starts = 1;
    dynamic_array<int> next;    // states x blocks
    dynamic_array<int> winner;  // by state; 0: accepts nothing

    constexpr int at(int s, int b) const { return next[static_cast<std::size_t>(s * blocks + b)]; }
};

// What the subset construction learnt about the rules: for each rule, whether it wins in some
// state, and if not, the rule that beat it in the first state that accepts it.
struct rule_outcome {
    dynamic_array<char> wins;
    dynamic_array<int> beaten_by;
};

struct subset_result {
    block_automaton dfa;
    rule_outcome outcome;
    bool over_budget = false;      // stopped: more work than budget
    bool too_many_states = false;  // stopped: more than max_states states
    int heaviest_rule = 0;         // when stopped: the rule most of the states built are made of
};

namespace detail {

// The rule whose positions appear most often in the states built so far, the catch-all rule
// left out: where the construction stopped, the rule that made it grow.
constexpr int heaviest_rule(const dynamic_array<std::uint64_t> &sets, int words,
                            const position_set &ps)
{
    const auto rules = ps.nullable.size() - 1;
    dynamic_array<long long> weight(rules + 1, 0);
    const std::uint64_t *set = sets.data();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        for (std::uint64_t bits = set[i]; bits != 0; bits &= bits - 1) {
            const std::size_t p = i % static_cast<std::size_t>(words) * 64 +
                                  static_cast<std::size_t>(__builtin_ctzll(bits));
            ++weight[static_cast<std::size_t>(ps.rule[p])];
        }
    }
    int most = 0;
    for (std::size_t r = 1; r < rules; ++r) {
        if (weight[r] > weight[static_cast<std::size_t>(most)]) {
            most = static_cast<int>(r);
        }
    }
    return most;
}

}  // namespace detail

// How the subset construction gathers a state's moves: a set of positions per block, all blocks
// cleared and looked at for every state (the plain method); a list of positions per block that
// the state moves on, blocks with equal lists looked up once (cost by what the state holds, not
// by blocks x set size); or groups of blocks, split by the mask of blocks of each position the
// state may move to until the blocks of a group move alike, one move made and looked up per
// group (cost by positions x groups, which the compile-time route's small lists keep small: a
// few statements a position where the others take some per block).
enum class move_gathering { block_sets, block_lists, block_groups };

// The subset construction. work counts roughly the word operations done, and stops the
// construction once it passes budget (0: no budget). The inner loops work on raw pointers: at
// compile time every call of an element accessor costs evaluation steps. Both ways of gathering
// moves number the states alike, so they give the same automaton.
constexpr subset_result build_subsets(const position_set &ps, const rule_list &list, int max_states,
                                      long long budget,
                                      move_gathering how = move_gathering::block_lists)
{
    const std::array<int, 256> &block_of = list.block_of;
    const int blocks = list.blocks;
    subset_result result;
    const int words = ps.words;
    const auto w = static_cast<std::size_t>(words);
    // The blocks each position's byte set is made of. Each block lies wholly inside or outside
    // every set, so its lowest byte stands for it.
    dynamic_array<int> lowest_byte(static_cast<std::size_t>(blocks), -1);
    for (int b = 255; b >= 0; --b) {
        lowest_byte[static_cast<std::size_t>(block_of[static_cast<std::size_t>(b)])] = b;
    }
    dynamic_array<int> class_start(static_cast<std::size_t>(ps.count) + 1, 0);
    dynamic_array<int> class_list;
    // block_groups: the same as a mask of blocks, block_words words a position.
    const int block_words = (blocks + 63) / 64;
    dynamic_array<std::uint64_t> block_mask_v(how == move_gathering::block_groups
                                                  ? static_cast<std::size_t>(ps.count) *
                                                        static_cast<std::size_t>(block_words)
                                                  : 0,
                                              0);
    std::uint64_t *block_mask = block_mask_v.data();
    const int *lowest = lowest_byte.data();
    for (int p = 0; p < ps.count; ++p) {
        const std::uint64_t *bytes = ps.bytes[static_cast<std::size_t>(p)].words;
        for (int k = 0; k < blocks; ++k) {
            if ((bytes[lowest[k] / 64] >> (lowest[k] % 64) & 1) != 0) {
                class_list.push_back(k);
            }
        }
        class_start[static_cast<std::size_t>(p) + 1] = static_cast<int>(class_list.size());
    }
    for (int p = 0; p < static_cast<int>(block_mask_v.size()) / block_words; ++p) {
        for (int i = class_start[static_cast<std::size_t>(p)];
             i < class_start[static_cast<std::size_t>(p) + 1]; ++i) {
            const int k = class_list[static_cast<std::size_t>(i)];
            block_mask[p * block_words + k / 64] |= std::uint64_t{1} << (k % 64);
        }
    }
    const int *starts = class_start.data();
    const int *block_list = class_list.data();
    const std::uint64_t *follow = ps.follow.data();
    dynamic_array<int> rule_end(static_cast<std::size_t>(ps.count), 0);  // the rule a position ends
    for (std::size_t p = 0; p < rule_end.size(); ++p) {
        rule_end[p] = ps.ends_rule[p] ? ps.rule[p] : 0;
    }
    const int *ends = rule_end.data();
    long long work = static_cast<long long>(ps.count) * blocks;

    // The start states are the empty set, which no byte leads to; every other state is the set
    // of positions that the last byte matched.
    const int start_states = ps.starts;
    dynamic_array<std::uint64_t> sets(w * static_cast<std::size_t>(start_states),
                                      0);  // states x words
    index_table table;                     // state numbers by their sets
    auto same_set = [&](const std::uint64_t *m) {
        return [&sets, m, w](int state) {
            const std::uint64_t *other = sets.data() + static_cast<std::size_t>(state) * w;
            std::size_t j = 0;
            while (j < w && other[j] == m[j]) {
                ++j;
            }
            return j == w;
        };
    };
    table.find_or_add(hash_of(sets.data(), words), 0, same_set(sets.data()));
    int states = start_states;
    // The state a move leads to, added where it is new; -1 where that would make more than
    // max_states.
    auto state_of_move = [&](const std::uint64_t *m) {
        int found = table.find_or_add(hash_of(m, words), states, same_set(m));
        if (found == -1) {
            if (states == max_states) {
                return -1;
            }
            found = states++;
            sets.append(m, m + words);
        }
        return found;
    };
    block_automaton &dfa = result.dfa;
    dfa.blocks = blocks;
    dfa.starts = start_states;
    const auto rules = ps.nullable.size() - 1;
    result.outcome.wins.assign(rules + 1, false);
    result.outcome.beaten_by.assign(rules + 1, 0);
    dynamic_array<std::uint64_t> moves_v(
        how == move_gathering::block_sets ? static_cast<std::size_t>(blocks) * w : 0, 0);
    std::uint64_t *moves = moves_v.data();      // block_sets: each block's move
    dynamic_array<std::uint64_t> move_v(w, 0);  // block_lists: one block's move as a set
    std::uint64_t *move = move_v.data();
    dynamic_array<std::uint64_t> candidates_v(w, 0);
    std::uint64_t *candidates = candidates_v.data();
    dynamic_array<int> row(static_cast<std::size_t>(blocks), -1);
    // Each block's move as a list of positions, in increasing order, and the hash of the list:
    // blocks with equal lists share the state they lead to, which is then looked up once. A
    // state of a long literal over many byte values thus costs one set, not one per block.
    dynamic_array<int> move_count_v(static_cast<std::size_t>(blocks) + 1, 0);
    int *move_count = move_count_v.data();
    dynamic_array<int> move_start_v(static_cast<std::size_t>(blocks) + 1, 0);
    int *move_start = move_start_v.data();
    dynamic_array<std::uint64_t> move_hash_v(static_cast<std::size_t>(blocks), hash_start);
    std::uint64_t *move_hash = move_hash_v.data();
    dynamic_array<int> move_list_v;
    index_table same_moves(static_cast<std::size_t>(blocks));  // blocks by their move lists
    // block_groups: the positions the state may move to, the groups of blocks as masks, and in
    // order of their lowest blocks, the lowest blocks and the states the groups lead to.
    const auto group_room =
        how == move_gathering::block_groups ? static_cast<std::size_t>(blocks) : 0;
    dynamic_array<int> reachable_v(
        how == move_gathering::block_groups ? static_cast<std::size_t>(ps.count) : 0, 0);
    int *reachable = reachable_v.data();
    dynamic_array<std::uint64_t> group_v(group_room * static_cast<std::size_t>(block_words), 0);
    std::uint64_t *group = group_v.data();
    dynamic_array<int> order_v(group_room, 0), lowest_block_v(group_room, 0),
        target_v(group_room, 0);
    int *order = order_v.data();
    int *lowest_block = lowest_block_v.data();
    int *target = target_v.data();
    for (int s = 0; s < states; ++s) {
        int winner = 0;
        {
            const std::uint64_t *here = sets.data() + static_cast<std::size_t>(s) * w;
            for (int i = 0; i < words; ++i) {
                candidates[i] =
                    s < start_states
                        ? ps.initial[static_cast<std::size_t>(s) * w + static_cast<std::size_t>(i)]
                        : 0;
            }
            for (int wd = 0; wd < words; ++wd) {
                for (std::uint64_t bits = here[wd]; bits != 0; bits &= bits - 1) {
                    const int p = wd * 64 + __builtin_ctzll(bits);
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
                    const int p = wd * 64 + __builtin_ctzll(bits);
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
        if (how == move_gathering::block_groups) {
            int reach = 0;
            for (int wd = 0; wd < words; ++wd) {
                for (std::uint64_t bits = candidates[wd]; bits != 0; bits &= bits - 1) {
                    reachable[reach++] = wd * 64 + __builtin_ctzll(bits);
                }
            }
            // One group of all blocks, split by each position's mask of blocks: in the end the
            // blocks of a group lie alike inside or outside every mask, so they move alike.
            int groups = 1;
            for (int j = 0; j < block_words; ++j) {
                group[j] = j + 1 < block_words || blocks % 64 == 0
                               ? ~std::uint64_t{0}
                               : (std::uint64_t{1} << (blocks % 64)) - 1;
            }
            for (int r = 0; r < reach; ++r) {
                const std::uint64_t *mask = block_mask + reachable[r] * block_words;
                for (int g = 0; g < groups; ++g) {
                    std::uint64_t *in = group + g * block_words;
                    std::uint64_t inside = 0, outside = 0;
                    for (int j = 0; j < block_words; ++j) {
                        inside |= in[j] & mask[j];
                        outside |= in[j] & ~mask[j];
                    }
                    if (inside != 0 && outside != 0) {
                        std::uint64_t *out = group + groups++ * block_words;
                        for (int j = 0; j < block_words; ++j) {
                            out[j] = in[j] & ~mask[j];
                            in[j] &= mask[j];
                        }
                    }
                }
                work += groups * (block_words + 1);
            }
            // The groups in order of their lowest blocks, so that new states are numbered as a
            // walk over the blocks meets them.
            for (int g = 0; g < groups; ++g) {
                const std::uint64_t *in = group + g * block_words;
                int j = 0;
                while (in[j] == 0) {
                    ++j;
                }
                const int low = j * 64 + __builtin_ctzll(in[j]);
                int at = g;
                for (; at > 0 && lowest_block[at - 1] > low; --at) {
                    lowest_block[at] = lowest_block[at - 1];
                    order[at] = order[at - 1];
                }
                lowest_block[at] = low;
                order[at] = g;
            }
            for (int o = 0; o < groups; ++o) {
                const int low = lowest_block[o];
                bool any = false;
                for (int r = 0; r < reach; ++r) {
                    const int p = reachable[r];
                    if ((block_mask[p * block_words + low / 64] >> (low % 64) & 1) != 0) {
                        move[p / 64] |= std::uint64_t{1} << (p % 64);
                        any = true;
                    }
                }
                work += reach + 2;
                if (!any) {
                    target[order[o]] = -1;
                    continue;
                }
                work += 4 * (words + 2);
                const int found = state_of_move(move);
                if (found == -1) {
                    result.too_many_states = true;
                    result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
                    return result;
                }
                target[order[o]] = found;
                for (int i = 0; i < words; ++i) {
                    move[i] = 0;
                }
            }
            dfa.winner.push_back(winner);
            const std::size_t first = dfa.next.size();
            dfa.next.resize(first + static_cast<std::size_t>(blocks), -1);
            int *next = dfa.next.data() + first;
            for (int g = 0; g < groups; ++g) {
                const std::uint64_t *in = group + g * block_words;
                for (int j = 0; j < block_words && target[g] != -1; ++j) {
                    for (std::uint64_t bits = in[j]; bits != 0; bits &= bits - 1) {
                        next[j * 64 + __builtin_ctzll(bits)] = target[g];
                    }
                }
            }
            work += blocks * 2;
            if (budget != 0 && work > budget) {
                result.over_budget = true;
                result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
                return result;
            }
            continue;
        }
        if (how == move_gathering::block_sets) {
            for (int i = 0; i < blocks * words; ++i) {
                moves[i] = 0;
            }
            for (int wd = 0; wd < words; ++wd) {
                for (std::uint64_t bits = candidates[wd]; bits != 0; bits &= bits - 1) {
                    const int p = wd * 64 + __builtin_ctzll(bits);
                    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
                    for (int i = starts[p]; i < starts[p + 1]; ++i) {
                        moves[block_list[i] * words + wd] |= bit;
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
                const int found = state_of_move(m);
                if (found == -1) {
                    result.too_many_states = true;
                    result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
                    return result;
                }
                row[static_cast<std::size_t>(k)] = found;
            }
            dfa.next.append(row.begin(), row.end());
            work += blocks * 2;
            if (budget != 0 && work > budget) {
                result.over_budget = true;
                result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
                return result;
            }
            continue;
        }
        int entries = 0;
        for (int wd = 0; wd < words; ++wd) {
            for (std::uint64_t bits = candidates[wd]; bits != 0; bits &= bits - 1) {
                const int p = wd * 64 + __builtin_ctzll(bits);
                for (int i = starts[p]; i < starts[p + 1]; ++i) {
                    ++move_count[block_list[i]];
                }
                entries += starts[p + 1] - starts[p];
                work += 2 * (starts[p + 1] - starts[p]) + 2;
            }
        }
        if (move_list_v.size() < static_cast<std::size_t>(entries)) {
            move_list_v.assign(static_cast<std::size_t>(entries), 0);
        }
        int *move_list = move_list_v.data();
        for (int k = 0; k < blocks; ++k) {
            move_start[k + 1] = move_start[k] + move_count[k];
            move_count[k] = 0;
        }
        for (int wd = 0; wd < words; ++wd) {
            for (std::uint64_t bits = candidates[wd]; bits != 0; bits &= bits - 1) {
                const int p = wd * 64 + __builtin_ctzll(bits);
                for (int i = starts[p]; i < starts[p + 1]; ++i) {
                    const int k = block_list[i];
                    move_list[move_start[k] + move_count[k]++] = p;
                    move_hash[k] = hash_step(move_hash[k], static_cast<std::uint64_t>(p));
                }
            }
        }
        dfa.winner.push_back(winner);
        same_moves.clear();
        for (int k = 0; k < blocks; ++k) {
            const int count = move_count[k];
            const int *list_k = move_list + move_start[k];
            const std::uint64_t h = move_hash[k];
            move_count[k] = 0;
            move_hash[k] = hash_start;
            if (count == 0) {
                row[static_cast<std::size_t>(k)] = -1;
                continue;
            }
            const int twin = same_moves.find_or_add(h, k, [&](int other) {
                if (move_start[other + 1] - move_start[other] != count) {
                    return false;
                }
                const int *list_o = move_list + move_start[other];
                int j = 0;
                while (j < count && list_o[j] == list_k[j]) {
                    ++j;
                }
                return j == count;
            });
            work += count + 2;
            if (twin != -1) {
                row[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(twin)];
                continue;
            }
            for (int i = 0; i < count; ++i) {
                move[list_k[i] / 64] |= std::uint64_t{1} << (list_k[i] % 64);
            }
            work += 4 * (words + 2);
            const int found = state_of_move(move);
            if (found == -1) {
                result.too_many_states = true;
                result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
                return result;
            }
            row[static_cast<std::size_t>(k)] = found;
            for (int i = 0; i < count; ++i) {
                move[list_k[i] / 64] = 0;
            }
        }
        dfa.next.append(row.begin(), row.end());
        work += blocks * 2;
        if (budget != 0 && work > budget) {
            result.over_budget = true;
            result.heaviest_rule = detail::heaviest_rule(sets, words, ps);
            return result;
        }
    }
    dfa.states = states;
    return result;
}

}  // namespace tablescan::rules

#endif
