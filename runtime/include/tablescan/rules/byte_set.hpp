// Sets of byte values, and the partition of the 256 byte values into the blocks that no set of a
// rule list splits: the byte classes the automaton is first built over.
#ifndef TABLESCAN_RULES_BYTE_SET_HPP
#define TABLESCAN_RULES_BYTE_SET_HPP

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tablescan::rules {

struct byte_set {
    std::array<std::uint64_t, 4> words{};

    constexpr void add(int byte)
    {
        words[static_cast<std::size_t>(byte) / 64] |= std::uint64_t{1} << (byte % 64);
    }
    constexpr void add_range(int low, int high)
    {
        for (int b = low; b <= high; ++b) {
            add(b);
        }
    }
    constexpr bool has(int byte) const
    {
        return (words[static_cast<std::size_t>(byte) / 64] >> (byte % 64) & 1) != 0;
    }
    constexpr bool empty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    constexpr byte_set complement() const { return {{~words[0], ~words[1], ~words[2], ~words[3]}}; }
    constexpr byte_set operator&(const byte_set &o) const
    {
        return {{words[0] & o.words[0], words[1] & o.words[1], words[2] & o.words[2],
                 words[3] & o.words[3]}};
    }
    constexpr byte_set &operator|=(const byte_set &o)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            words[i] |= o.words[i];
        }
        return *this;
    }
    friend constexpr bool operator==(const byte_set &, const byte_set &) = default;
};

constexpr byte_set all_bytes()
{
    return byte_set{}.complement();
}

// Splits the byte values into blocks such that each given set is a union of blocks. Blocks are
// numbered by their lowest byte value, so the result does not depend on the order of the sets.
// Returns the block of each byte value.
constexpr std::array<int, 256> partition_bytes(const std::vector<byte_set> &sets)
{
    std::vector<byte_set> blocks{all_bytes()};
    for (const byte_set &s : sets) {
        const std::size_t count = blocks.size();
        for (std::size_t i = 0; i < count; ++i) {
            const byte_set inside = blocks[i] & s;
            if (inside.empty() || inside == blocks[i]) {
                continue;
            }
            blocks.push_back(blocks[i] & s.complement());
            blocks[i] = inside;
        }
    }
    // Number the blocks by their lowest byte: blocks are disjoint, so sorting by it is a walk
    // over the byte values that meets each block first at its lowest byte.
    std::array<int, 256> block_of{};
    std::vector<int> order(blocks.size(), 0);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        int lowest = 0;
        for (std::size_t w = 0; w < 4; ++w) {
            if (blocks[i].words[w] != 0) {
                lowest = static_cast<int>(w) * 64 + std::countr_zero(blocks[i].words[w]);
                break;
            }
        }
        order[i] = lowest * 256 + static_cast<int>(i);
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        for (std::size_t j = i; j > 0 && order[j - 1] > order[j]; --j) {
            const int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    }
    for (std::size_t n = 0; n < order.size(); ++n) {
        const byte_set &blk = blocks[static_cast<std::size_t>(order[n] % 256)];
        for (std::size_t w = 0; w < 4; ++w) {
            for (std::uint64_t bits = blk.words[w]; bits != 0; bits &= bits - 1) {
                block_of[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] =
                    static_cast<int>(n);
            }
        }
    }
    return block_of;
}

}  // namespace tablescan::rules

#endif
