// Sets of byte values: what one leaf of a pattern matches.
#ifndef TABLESCAN_RULES_BYTE_SET_HPP
#define TABLESCAN_RULES_BYTE_SET_HPP

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace tablescan::rules

#endif
