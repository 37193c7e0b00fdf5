// A set of code points as the bytes of its UTF-8 forms: the minimal acyclic automaton over bytes
// that matches the UTF-8 sequence of each code point in the set and no other byte string.
//
// A code point of n bytes is a lead byte and n - 1 continuation bytes 0x80 to 0xBF, each giving
// 6 bits. After the lead byte, what is left to match is fully described by the number k of
// continuation bytes still to come and the set of k-byte values (each below 64^k) that may
// follow. Nodes are made once for each such (k, set), so that equal suffixes are shared; the
// bytes from one node to the same next node share one edge, so that equal prefixes are shared
// too. Two nodes with different (k, set) match different strings, so the automaton is minimal.
//
// Only shortest forms of code points up to max_code_point, surrogates left out, are produced:
// overlong forms, surrogates, values past max_code_point and truncated sequences match no path.
#ifndef TABLESCAN_RULES_UTF8_AUTOMATON_HPP
#define TABLESCAN_RULES_UTF8_AUTOMATON_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "byte_set.hpp"
#include "code_point_set.hpp"
#include "hash.hpp"

namespace tablescan::rules {

struct utf8_edge {
    byte_set bytes;  // the bytes that lead to `to`
    int to = 0;      // a node; 0 is the end node, where a match is complete
};

struct utf8_node {
    int remaining = 0;  // continuation bytes still to read after this node (the start: none)
    std::vector<utf8_edge> edges;
};

struct utf8_automaton {
    std::vector<utf8_node> nodes;  // nodes[0] the end node, which has no edges
    int start = 0;                 // the node a sequence starts at; 0 when the set is empty
};

namespace detail {

// The first code point of each UTF-8 length, and the lead byte's value for its first block.
inline constexpr char32_t utf8_length_first[] = {0, 0x80, 0x800, 0x10000, max_code_point + 1};
inline constexpr int utf8_lead_base[] = {0x00, 0xC0, 0xE0, 0xF0};
inline constexpr int continuation_base = 0x80;
inline constexpr int continuation_bits = 6;

class utf8_builder {
  public:
    constexpr utf8_automaton build(const code_point_set &set)
    {
        out_.nodes.push_back({});  // the end node
        const code_point_set valid = set.without_surrogates();
        const std::span<const code_point_range> ranges = valid.ranges();
        if (ranges.empty()) {
            return out_;
        }
        utf8_node start;
        for (int length = 1; length <= 4; ++length) {
            const char32_t block = char32_t{1} << (continuation_bits * (length - 1));
            slice(start, ranges, utf8_length_first[length - 1], utf8_length_first[length] - 1,
                  block, utf8_lead_base[length - 1], length - 1);
        }
        out_.start = static_cast<int>(out_.nodes.size());
        out_.nodes.push_back(static_cast<utf8_node &&>(start));
        return static_cast<utf8_automaton &&>(out_);
    }

  private:
    utf8_automaton out_;
    // The (k, set) of each node made or being made, by key number, and the node made for it.
    std::vector<int> key_remaining_;
    std::vector<std::vector<code_point_range>> keys_;
    std::vector<int> node_of_key_;
    index_table table_;  // key numbers by the hash of (k, set)

    static constexpr std::uint64_t hash_of(int remaining, const std::vector<code_point_range> &s)
    {
        std::uint64_t h = hash_step(hash_start, static_cast<std::uint64_t>(remaining));
        for (const code_point_range &r : s) {
            h = hash_step(hash_step(h, r.first), r.last);
        }
        return h;
    }

    // The node that matches k continuation bytes whose values form s; made when new. A node's
    // children are made before it, so they come before it in the list.
    constexpr int node_for(int remaining, std::vector<code_point_range> &&s)
    {
        if (remaining == 0) {
            return 0;
        }
        const int key = static_cast<int>(keys_.size());
        const int found = table_.find_or_add(hash_of(remaining, s), key, [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            return key_remaining_[i] == remaining && keys_[i] == s;
        });
        if (found >= 0) {
            return node_of_key_[static_cast<std::size_t>(found)];
        }
        key_remaining_.push_back(remaining);
        keys_.push_back(static_cast<std::vector<code_point_range> &&>(s));
        node_of_key_.push_back(-1);
        utf8_node node;
        node.remaining = remaining;
        const char32_t block = char32_t{1} << (continuation_bits * (remaining - 1));
        const char32_t top = (block << continuation_bits) - 1;
        // A copy: the slice makes more keys, which may move this one.
        const std::vector<code_point_range> values = keys_[static_cast<std::size_t>(key)];
        slice(node, values, 0, top, block, continuation_base, remaining - 1);
        const int id = static_cast<int>(out_.nodes.size());
        out_.nodes.push_back(static_cast<utf8_node &&>(node));
        node_of_key_[static_cast<std::size_t>(key)] = id;
        return id;
    }

    // Adds to `from` the edges for the values of s within low..high: the value v goes through
    // the byte base + v / block, then on to the node of the values v % block with k - 1 bytes to
    // come. Bytes that lead to the same node share an edge. The blocks a range covers whole
    // lead to one node, made once for them all.
    constexpr void slice(utf8_node &from, std::span<const code_point_range> s, char32_t low,
                         char32_t high, char32_t block, int base, int remaining)
    {
        std::vector<code_point_range> pieces;  // the values of the block `current`
        char32_t current = 0;
        auto add_edge = [&](int to, char32_t first_block, char32_t last_block) {
            const int first_byte = base + static_cast<int>(first_block);
            const int last_byte = base + static_cast<int>(last_block);
            for (utf8_edge &e : from.edges) {
                if (e.to == to) {
                    e.bytes.add_range(first_byte, last_byte);
                    return;
                }
            }
            utf8_edge e;
            e.bytes.add_range(first_byte, last_byte);
            e.to = to;
            from.edges.push_back(e);
        };
        auto finish = [&] {
            if (!pieces.empty()) {
                add_edge(node_for(remaining, static_cast<std::vector<code_point_range> &&>(pieces)),
                         current, current);
                pieces.clear();
            }
        };
        for (const code_point_range &r : s) {
            const char32_t first = r.first > low ? r.first : low;
            const char32_t last = r.last < high ? r.last : high;
            if (first > last) {
                continue;
            }
            const char32_t first_block = first / block;
            const char32_t last_block = last / block;
            if (first_block != current) {
                finish();
                current = first_block;
            }
            if (first_block == last_block) {
                pieces.push_back({first - first_block * block, last - first_block * block});
                continue;
            }
            pieces.push_back({first - first_block * block, block - 1});
            finish();
            if (last_block - first_block > 1) {
                add_edge(node_for(remaining, {{0, block - 1}}), first_block + 1, last_block - 1);
            }
            current = last_block;
            pieces.push_back({0, last - last_block * block});
        }
        finish();
    }
};

}  // namespace detail

constexpr utf8_automaton utf8_automaton_of(const code_point_set &set)
{
    return detail::utf8_builder{}.build(set);
}

}  // namespace tablescan::rules

#endif
