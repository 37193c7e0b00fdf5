// Packing a full state x class transition table into default chains and the rows of
// yy_base/yy_nxt/yy_chk with the owner check.
//
// Each state takes as default the state (the jam state, or one of the 256 states just before it
// whose chain is short) from which its row differs in the fewest classes, and keeps only those
// classes in its row. Rows are placed largest first at the lowest base where none of their entries
// collides with an entry already placed. The jam state's row is full: class 0 leads to the
// end-of-buffer state, every other class to the jam state, which is what most states do, so chains
// end there cheaply. A state whose row is empty and that stops the walk gets the jam base; no other
// state may.
#ifndef TABLESCAN_RULES_COMPRESSION_HPP
#define TABLESCAN_RULES_COMPRESSION_HPP

#include <cstddef>
#include <vector>

namespace tablescan::rules {

struct packed_rows {
    std::vector<int> base, def, nxt, chk;  // base, def by state 0 to the jam state
    int jam_base = 0;
    bool too_many_entries = false;  // more row entries than max_entries: nothing placed
};

inline constexpr int max_chain_length = 3;
inline constexpr int max_entries = 32767;  // the 16-bit row index
// How many of the states just before it a state considers as its default: states reached one
// after another tend to be alike, and a wider search costs states x window x classes.
inline constexpr int default_window = 256;

// full: (jam + 1) x classes next states, row 0 unused; stops: by state, carries the jam base.
constexpr packed_rows pack_rows(const std::vector<int> &full_table, const std::vector<char> &stops,
                                int jam, int classes)
{
    const int c = classes;
    const int states = jam + 1;
    const int *full = full_table.data();
    packed_rows out;
    out.base.assign(static_cast<std::size_t>(states), 0);
    out.def.assign(static_cast<std::size_t>(states), 0);
    std::vector<int> depth(static_cast<std::size_t>(states), 0);
    // The classes each state keeps, as a flat list with a start per state.
    std::vector<int> kept;
    std::vector<int> kept_start(static_cast<std::size_t>(states) + 1, 0);
    const int *jam_row = full + jam * c;
    for (int s = 1; s < jam; ++s) {
        const int *row = full + s * c;
        int best = jam;
        int best_cost = 0;
        for (int k = 0; k < c; ++k) {
            best_cost += row[k] != jam_row[k] ? 1 : 0;
        }
        for (int t = s > default_window ? s - default_window : 1; t < s && best_cost > 0; ++t) {
            if (depth[static_cast<std::size_t>(t)] >= max_chain_length) {
                continue;
            }
            const int *other = full + t * c;
            int cost = 0;
            for (int k = 0; k < c && cost < best_cost; ++k) {
                cost += row[k] != other[k] ? 1 : 0;
            }
            if (cost < best_cost) {
                best = t;
                best_cost = cost;
            }
        }
        out.def[static_cast<std::size_t>(s)] = best;
        depth[static_cast<std::size_t>(s)] =
            best == jam ? 1 : depth[static_cast<std::size_t>(best)] + 1;
        const int *other = full + best * c;
        for (int k = 0; k < c; ++k) {
            if (row[k] != other[k]) {
                kept.push_back(k);
            }
        }
        kept_start[static_cast<std::size_t>(s) + 1] = static_cast<int>(kept.size());
    }
    for (int k = 0; k < c; ++k) {
        kept.push_back(k);
    }
    kept_start[static_cast<std::size_t>(jam) + 1] = static_cast<int>(kept.size());
    if (kept.size() > static_cast<std::size_t>(max_entries)) {
        out.too_many_entries = true;  // the rows cannot fit, however they are placed
        return out;
    }
    const int *keeps = kept.data();
    const int *ks = kept_start.data();
    // Largest rows first, in state order among rows of one size.
    std::vector<int> order;
    for (int size = c; size >= 1; --size) {
        for (int s = 1; s < states; ++s) {
            if (ks[s + 1] - ks[s] == size) {
                order.push_back(s);
            }
        }
    }
    // Grown whenever a candidate base comes near its end, so that every entry tested exists.
    std::vector<int> owner_v(kept.size() + static_cast<std::size_t>(c), 0);
    std::vector<int> nxt_v(owner_v.size(), 0);
    int *owner = owner_v.data();
    int *nxt = nxt_v.data();
    int lowest_free = 0;
    int highest_base = 0;
    for (const int s : order) {
        while (owner[lowest_free] != 0) {
            ++lowest_free;
        }
        const int first_class = keeps[ks[s]];
        int b = lowest_free > first_class ? lowest_free - first_class : 0;
        for (;; ++b) {
            if (static_cast<std::size_t>(b + c) >= owner_v.size()) {
                owner_v.resize(owner_v.size() * 2, 0);
                nxt_v.resize(owner_v.size(), 0);
                owner = owner_v.data();
                nxt = nxt_v.data();
            }
            int i = ks[s];
            while (i < ks[s + 1] && owner[b + keeps[i]] == 0) {
                ++i;
            }
            if (i == ks[s + 1]) {
                break;
            }
        }
        const int *row = full + s * c;
        for (int i = ks[s]; i < ks[s + 1]; ++i) {
            owner[b + keeps[i]] = s;
            nxt[b + keeps[i]] = row[keeps[i]];
        }
        out.base[static_cast<std::size_t>(s)] = b;
        highest_base = b > highest_base ? b : highest_base;
    }
    out.jam_base = out.base[static_cast<std::size_t>(jam)];
    for (int s = 1; s < jam; ++s) {
        if (ks[s + 1] == ks[s]) {
            // Owns no entry, so any base inside the rows will do.
            out.base[static_cast<std::size_t>(s)] =
                stops[static_cast<std::size_t>(s)] ? out.jam_base : (out.jam_base == 0 ? 1 : 0);
        }
    }
    const auto size = static_cast<std::size_t>(highest_base + c);
    out.nxt.assign(nxt, nxt + size);
    out.chk.assign(owner, owner + size);
    return out;
}

}  // namespace tablescan::rules

#endif
