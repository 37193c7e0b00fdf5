// Hashing for the passes that look a key up among those seen so far (a set of positions, a
// column of an automaton, the signature of a state): one hash over a run of numbers, and one
// open-addressing table that maps a hash to the indices the caller keeps the keys under.
#ifndef TABLESCAN_RULES_HASH_HPP
#define TABLESCAN_RULES_HASH_HPP

#include <cstddef>
#include <cstdint>

#include "dynamic_array.hpp"

namespace tablescan::rules {

inline constexpr std::uint64_t hash_start = 1469598103934665603ull;
inline constexpr std::uint64_t hash_multiplier = 1099511628211ull;

// The hash h continued by the number v: one expression, so that the loops a constant evaluation
// runs often can write it out as one statement, h = (h ^ v) * hash_multiplier, where a call
// costs steps of its own. Its low bits depend only on the numbers' low bits: index_table mixes
// the high bits in before it takes a slot.
constexpr std::uint64_t hash_step(std::uint64_t h, std::uint64_t v)
{
    return (h ^ v) * hash_multiplier;
}

// The hash of n numbers from p on.
template <class Number>
constexpr std::uint64_t hash_of(const Number *p, int n, std::uint64_t h = hash_start)
{
    for (int i = 0; i < n; ++i) {
        h = (h ^ static_cast<std::uint64_t>(p[i])) * hash_multiplier;
    }
    return h;
}

// Indices by the hash of their keys. The caller keeps the keys; find_or_add is told whether the
// key under an index equals the one looked up. The table doubles when half full.
class index_table {
  public:
    constexpr explicit index_table(std::size_t expected = 32)
    {
        std::size_t size = 64;
        while (size < expected * 2) {
            size *= 2;
        }
        index_.assign(size, -1);
        hash_.assign(size, 0);
    }

    // The index of a key equal to the one of hash h (equal(index) says whether it is), or -1
    // after adding index as that key's.
    template <class Equal>
    constexpr int find_or_add(std::uint64_t h, int index, Equal &&equal)
    {
        const std::size_t mask = index_.size() - 1;
        const int *slots = index_.data();
        const std::uint64_t *hashes = hash_.data();
        std::size_t i = slot_of(h) & mask;
        while (slots[i] != -1) {
            if (hashes[i] == h && equal(slots[i])) {
                return slots[i];
            }
            i = (i + 1) & mask;
        }
        index_[i] = index;
        hash_[i] = h;
        if (++count_ * 2 > index_.size()) {
            grow();
        }
        return -1;
    }

    // Empty again, at the same size.
    constexpr void clear()
    {
        int *slots = index_.data();
        for (std::size_t i = 0; i < index_.size(); ++i) {
            slots[i] = -1;
        }
        count_ = 0;
    }

  private:
    static constexpr std::size_t slot_of(std::uint64_t h)
    {
        return static_cast<std::size_t>(h ^ (h >> 29) ^ (h >> 47));
    }

    dynamic_array<int> index_;
    dynamic_array<std::uint64_t> hash_;
    std::size_t count_ = 0;

    constexpr void grow()
    {
        dynamic_array<int> index(index_.size() * 2, -1);
        dynamic_array<std::uint64_t> hash(index.size(), 0);
        const std::size_t mask = index.size() - 1;
        for (std::size_t j = 0; j < index_.size(); ++j) {
            if (index_[j] != -1) {
                std::size_t i = slot_of(hash_[j]) & mask;
                while (index[i] != -1) {
                    i = (i + 1) & mask;
                }
                index[i] = index_[j];
                hash[i] = hash_[j];
            }
        }
        index_ = static_cast<dynamic_array<int> &&>(index);
        hash_ = static_cast<dynamic_array<std::uint64_t> &&>(hash);
    }
};

}  // namespace tablescan::rules

#endif
