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
#include <vector>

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
    std::vector<std::int32_t> yy_ec, yy_meta, yy_rule_can_match_eol;
    std::vector<std::int16_t> yy_base, yy_def, yy_nxt, yy_chk, yy_accept, yy_acclist;
    // By rule from 0, where some rule has trailing context (else empty): > 0, the bytes of the
    // match given back before its action; < 0, minus the length the token keeps.
    std::vector<std::int32_t> yy_rule_trail;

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
constexpr packed_rows pack_rows(const dynamic_array<int> &full_table,
                                const dynamic_array<char> &stops, int jam, int classes)
{
    const int c = classes;
    const int states = jam + 1;
    const int *full = full_table.data();
    packed_rows out;
    out.base.assign(static_cast<std::size_t>(states), 0);
    out.def.assign(static_cast<std::size_t>(states), 0);
    dynamic_array<int> depth(static_cast<std::size_t>(states), 0);
    // The classes each state keeps, as a flat list with a start per state.
    dynamic_array<int> kept;
    dynamic_array<int> kept_start(static_cast<std::size_t>(states) + 1, 0);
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
    dynamic_array<int> order;
    for (int size = c; size >= 1; --size) {
        for (int s = 1; s < states; ++s) {
            if (ks[s + 1] - ks[s] == size) {
                order.push_back(s);
            }
        }
    }
    // Grown whenever a candidate base comes near its end, so that every entry tested exists.
    dynamic_array<int> owner_v(kept.size() + static_cast<std::size_t>(c), 0);
    dynamic_array<int> nxt_v(owner_v.size(), 0);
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
