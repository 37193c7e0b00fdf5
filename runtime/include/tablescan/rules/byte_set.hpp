// Sets of byte values: what one leaf of a pattern matches.
#ifndef TABLESCAN_RULES_BYTE_SET_HPP
#define TABLESCAN_RULES_BYTE_SET_HPP

#include <cstddef>
#include <cstdint>

namespace tablescan::rules {

// The words are a plain array: at compile time each call of an element accessor costs steps.
struct byte_set {
    // Byte b is bit b % 64 of words[b / 64]: 200 is bit 8 of words[3]. The 256 bits match the byte
    // values exactly, so complement() leaves no stray bits to mask off.
    std::uint64_t words[4]{};

    // The byte must be from 0 to 255, as in has(): nothing checks it, and any other value indexes
    // past the words.
    constexpr void add(int byte)
    {
        words[static_cast<std::size_t>(byte) / 64] |= std::uint64_t{1} << (byte % 64);
    }
    // Both ends are included; low > high adds nothing.
    constexpr void add_range(int low, int high)
    {
        for (int b = low; b <= high; ++b) {
            words[static_cast<std::size_t>(b) / 64] |= std::uint64_t{1} << (b % 64);
        }
    }
    constexpr bool has(int byte) const
    {
        // The shift binds tighter than &, so the byte's bit reaches place 0 before the mask.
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
        words[0] |= o.words[0], words[1] |= o.words[1], words[2] |= o.words[2],
            words[3] |= o.words[3];
        return *this;
    }
    friend constexpr bool operator==(const byte_set &a, const byte_set &b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
               a.words[3] == b.words[3];
    }
};

// Includes the byte 0, since complementing the zeroed words sets every bit.
constexpr byte_set all_bytes()
{
    return byte_set{}.complement();
}

}  // namespace tablescan::rules

#endif
