// The compress pass: the full state x class table packed into default chains and the rows of
// yy_base/yy_nxt/yy_chk with the owner check, and the table set written out in the runtime's
// format.
//
// Each state takes as default the state (the jam state, or one of the 256 states just before it
// whose chain is short) from which its row differs in the fewest classes, and keeps only those
// classes in its row. Rows are placed largest first at the lowest base where none of their entries
// collides with an entry already placed. The jam state's row is full: class 0 leads to the
// end-of-buffer state, every other class to the jam state, which is what most states do, so chains
// end there cheaply. A state whose row is empty and that stops the walk gets the jam base; no other
// state may.
#ifndef TABLESCAN_RULES_COMPRESS_HPP
#define TABLESCAN_RULES_COMPRESS_HPP

#include <cstddef>
#include <cstdint>

#include "classes.hpp"
#include "dynamic_array.hpp"

namespace tablescan::rules {

// A table set as data: the members of a table_set type, with the same names and meanings.
struct compiled_tables {
    int num_rules = 0;
    int num_classes = 0;
    int last_state = 0;
    int jam_state = 0;
    int jam_base = 0;
    int template_threshold = 0;
    int nul_class = 0;
    int num_conditions = 1;    // the start conditions, the initial one included
    bool line_starts = false;  // the second start state of each pair differs: for line starts
    dynamic_array<std::int32_t> yy_ec, yy_meta, yy_rule_can_match_eol;
    dynamic_array<std::int16_t> yy_base, yy_def, yy_nxt, yy_chk, yy_accept, yy_acclist;
    // By rule from 0, where some rule has trailing context (else empty): > 0, the bytes of the
    // match given back before its action; < 0, minus the length the token keeps.
    dynamic_array<std::int32_t> yy_rule_trail;

    friend constexpr bool operator==(const compiled_tables &, const compiled_tables &) = default;
};

struct packed_rows {
    dynamic_array<int> base, def, nxt, chk;  // base, def by state 0 to the jam state
    int jam_base = 0;
    bool too_many_entries = false;  // more row entries than max_entries: nothing placed
};

inline constexpr int max_chain_length = 3;
inline constexpr int max_entries = 32767;  // the 16-bit row index
// How many of the states just before it a state considers as its default: states reached one
// after another tend to be alike, and a wider search costs states x window x classes.
inline constexpr int default_window = 256;

// full: (jam + 1) x classes next states, row 0 unused; stops: by state, carries the jam base.
//
// Rows are handled as masks of classes, cw words each: the classes in which a row leaves the jam
// row, and those it keeps. Two rows can differ only where one of them leaves the jam row, so
// they differ in the classes where exactly one does (one popcount) and in those of the classes
// where both do that hold different states; a base fits a row where the row's mask meets no
// entry of the mask of those already placed. At compile time this is a few statements a
// candidate, where a walk over the classes costs a step a class.
constexpr packed_rows pack_rows(const dynamic_array<int> &full_table,
                                const dynamic_array<char> &stops, int jam, int classes)
{
    const int c = classes;
    const int cw = (c + 63) / 64;
    const int states = jam + 1;
    const int *full = full_table.data();
    packed_rows out;
    out.base.assign(static_cast<std::size_t>(states), 0);
    out.def.assign(static_cast<std::size_t>(states), 0);
    int *def = out.def.data();
    dynamic_array<int> depth_v(static_cast<std::size_t>(states), 0);
    int *depth = depth_v.data();
    const int *jam_row = full + jam * c;
    // By state: where its row leaves the jam row, and the number of such classes.
    dynamic_array<std::uint64_t> leaves_v(static_cast<std::size_t>(states * cw), 0);
    std::uint64_t *leaves = leaves_v.data();
    dynamic_array<int> leaving_v(static_cast<std::size_t>(states), 0);
    int *leaving = leaving_v.data();
    for (int s = 1; s < jam; ++s) {
        const int *row = full + s * c;
        std::uint64_t *m = leaves + s * cw;
        for (int k = 0; k < c; ++k) {
            m[k / 64] |= row[k] != jam_row[k] ? std::uint64_t{1} << (k % 64) : 0;
        }
        for (int j = 0; j < cw; ++j) {
            leaving[s] += __builtin_popcountll(m[j]);
        }
    }
    // By state: the classes it keeps, each row's default taking the others.
    dynamic_array<std::uint64_t> keeps_v(static_cast<std::size_t>(states * cw), 0);
    std::uint64_t *keeps = keeps_v.data();
    dynamic_array<int> kept_v(static_cast<std::size_t>(states), 0);
    int *kept = kept_v.data();
    std::size_t entries = static_cast<std::size_t>(c);  // the jam row's
    for (int s = 1; s < jam; ++s) {
        const int *row = full + s * c;
        const std::uint64_t *ms = leaves + s * cw;
        int best = jam;
        int best_cost = leaving[s];
        for (int t = s > default_window ? s - default_window : 1; t < s && best_cost > 0; ++t) {
            if (depth[t] >= max_chain_length || leaving[s] - leaving[t] >= best_cost ||
                leaving[t] - leaving[s] >= best_cost) {
                continue;
            }
            const std::uint64_t *mt = leaves + t * cw;
            const int *other = full + t * c;
            int cost = 0;
            for (int j = 0; j < cw; ++j) {
                cost += __builtin_popcountll(ms[j] ^ mt[j]);
            }
            for (int j = 0; j < cw && cost < best_cost; ++j) {
                for (std::uint64_t both = ms[j] & mt[j]; both != 0 && cost < best_cost;
                     both &= both - 1) {
                    const int k = j * 64 + __builtin_ctzll(both);
                    cost += row[k] != other[k] ? 1 : 0;
                }
            }
            if (cost < best_cost) {
                best = t;
                best_cost = cost;
            }
        }
        def[s] = best;
        depth[s] = best == jam ? 1 : depth[best] + 1;
        std::uint64_t *keep = keeps + s * cw;
        if (best == jam) {
            for (int j = 0; j < cw; ++j) {
                keep[j] = ms[j];
            }
        } else {
            const std::uint64_t *mt = leaves + best * cw;
            const int *other = full + best * c;
            for (int j = 0; j < cw; ++j) {
                keep[j] = ms[j] ^ mt[j];
                for (std::uint64_t both = ms[j] & mt[j]; both != 0; both &= both - 1) {
                    const int k = j * 64 + __builtin_ctzll(both);
                    keep[j] |= row[k] != other[k] ? both & (~both + 1) : 0;
                }
            }
        }
        kept[s] = best_cost;
        entries += static_cast<std::size_t>(best_cost);
    }
    for (int k = 0; k < c; ++k) {
        keeps[jam * cw + k / 64] |= std::uint64_t{1} << (k % 64);
    }
    kept[jam] = c;
    if (entries > static_cast<std::size_t>(max_entries)) {
        out.too_many_entries = true;  // the rows cannot fit, however they are placed
        return out;
    }
    // Largest rows first, in state order among rows of one size: a counting sort by size.
    dynamic_array<int> order_v(static_cast<std::size_t>(states), 0);
    dynamic_array<int> at_size_v(static_cast<std::size_t>(c) + 2, 0);
    int *order = order_v.data();
    int *at_size = at_size_v.data();  // first the rows of each size, then where they go
    for (int s = 1; s < states; ++s) {
        ++at_size[kept[s]];
    }
    int placed = 0;
    for (int size = c; size >= 1; --size) {
        const int here = at_size[size];
        at_size[size] = placed;
        placed += here;
    }
    for (int s = 1; s < states; ++s) {
        if (kept[s] != 0) {
            order[at_size[kept[s]]++] = s;
        }
    }
    // A row fits at the base one past every entry placed so far, so each row moves the highest
    // entry on by at most c: the rows and c more entries hold every base taken. The mask of
    // entries taken has words to spare, so that a window of it read past 64 bases tried exists.
    const auto room = (static_cast<std::size_t>(placed) + 1) * static_cast<std::size_t>(c);
    dynamic_array<int> owner_v(room, 0);
    dynamic_array<int> nxt_v(room, 0);
    dynamic_array<std::uint64_t> taken_v(room / 64 + 8, 0);
    int *owner = owner_v.data();
    int *nxt = nxt_v.data();
    std::uint64_t *taken = taken_v.data();
    // The 64 entries of the mask from entry e on.
    auto window = [taken](int e) {
        return taken[e / 64] >> (e % 64) | (e % 64 == 0 ? 0 : taken[e / 64 + 1] << (64 - e % 64));
    };
    int lowest_free = 0;
    int highest_base = 0;
    for (int r = 0; r < placed; ++r) {
        const int s = order[r];
        const std::uint64_t *keep = keeps + s * cw;
        while (owner[lowest_free] != 0) {
            ++lowest_free;
        }
        int first_class = 0;
        while (keep[first_class / 64] == 0) {
            first_class += 64;
        }
        first_class += __builtin_ctzll(keep[first_class / 64]);
        // 64 bases at a time: bit i of clash is set where base b + i puts a kept class on a
        // taken entry, the mask of entries read from each kept class on.
        int b = lowest_free > first_class ? lowest_free - first_class : 0;
        for (;; b += 64) {
            std::uint64_t clash = 0;
            for (int j = 0; j < cw; ++j) {
                for (std::uint64_t bits = keep[j]; bits != 0; bits &= bits - 1) {
                    clash |= window(b + j * 64 + __builtin_ctzll(bits));
                }
            }
            if (clash != ~std::uint64_t{0}) {
                b += __builtin_ctzll(~clash);
                break;
            }
        }
        const int *row = full + s * c;
        for (int j = 0; j < cw; ++j) {
            for (std::uint64_t bits = keep[j]; bits != 0; bits &= bits - 1) {
                const int k = j * 64 + __builtin_ctzll(bits);
                const int e = b + k;
                owner[e] = s;
                nxt[e] = row[k];
                taken[e / 64] |= std::uint64_t{1} << (e % 64);
            }
        }
        out.base[static_cast<std::size_t>(s)] = b;
        highest_base = b > highest_base ? b : highest_base;
    }
    out.jam_base = out.base[static_cast<std::size_t>(jam)];
    for (int s = 1; s < jam; ++s) {
        if (kept[s] == 0) {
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

struct compressed_tables {
    compiled_tables tables;
    bool too_many_entries = false;  // more row entries than 16-bit indices reach: tables empty
};

// The table set of a class table. can_match_newline: by rule from 1, the rules whose tokens
// may hold a newline. No template states, meta classes the identity; each accept list holds the
// state's winning rule alone, the one action the runtime reads.
constexpr compressed_tables compress(const class_table &c,
                                     const dynamic_array<char> &can_match_newline)
{
    compressed_tables out;
    const packed_rows packed = pack_rows(c.full, c.stops, c.jam_state, c.num_classes);
    if (packed.too_many_entries || packed.nxt.size() > static_cast<std::size_t>(max_table_entry)) {
        out.too_many_entries = true;
        return out;
    }
    compiled_tables &t = out.tables;
    t.num_rules = c.num_rules;
    t.num_classes = c.num_classes;
    t.last_state = c.last_state;
    t.jam_state = c.jam_state;
    t.template_threshold = c.jam_state + 1;
    t.nul_class = c.nul_class;
    t.num_conditions = c.num_conditions;
    t.line_starts = c.line_starts;
    t.yy_ec.assign(c.yy_ec.begin(), c.yy_ec.end());
    t.jam_base = packed.jam_base;
    const auto classes = static_cast<std::size_t>(c.num_classes);
    t.yy_meta.assign(classes, 0);
    for (std::size_t k = 0; k < classes; ++k) {
        t.yy_meta[k] = static_cast<std::int32_t>(k);
    }
    t.yy_base.assign(packed.base.size(), 0);
    t.yy_def.assign(packed.base.size(), 0);
    for (std::size_t s = 0; s < packed.base.size(); ++s) {
        t.yy_base[s] = static_cast<std::int16_t>(packed.base[s]);
        t.yy_def[s] = static_cast<std::int16_t>(packed.def[s]);
    }
    t.yy_nxt.assign(packed.nxt.size(), 0);
    t.yy_chk.assign(packed.nxt.size(), 0);
    {
        std::int16_t *nxt = t.yy_nxt.data();
        std::int16_t *chk = t.yy_chk.data();
        const int *from_nxt = packed.nxt.data();
        const int *from_chk = packed.chk.data();
        for (std::size_t i = 0; i < packed.nxt.size(); ++i) {
            nxt[i] = static_cast<std::int16_t>(from_nxt[i]);
            chk[i] = static_cast<std::int16_t>(from_chk[i]);
        }
    }
    t.yy_acclist.push_back(0);
    t.yy_accept.push_back(0);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(c.jam_state); ++s) {
        t.yy_accept.push_back(static_cast<std::int16_t>(t.yy_acclist.size()));
        if (c.winner[s] != 0) {
            t.yy_acclist.push_back(static_cast<std::int16_t>(c.winner[s]));
        }
    }
    t.yy_accept.push_back(static_cast<std::int16_t>(t.yy_acclist.size()));
    t.yy_rule_can_match_eol.push_back(0);
    for (int rule = 1; rule <= c.num_rules; ++rule) {
        t.yy_rule_can_match_eol.push_back(can_match_newline[static_cast<std::size_t>(rule)] ? 1
                                                                                            : 0);
    }
    return out;
}

}  // namespace tablescan::rules

#endif
