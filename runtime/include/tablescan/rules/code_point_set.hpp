// Sets of Unicode code points, kept as sorted ranges, for patterns read in UTF-8 mode.
#ifndef TABLESCAN_RULES_CODE_POINT_SET_HPP
#define TABLESCAN_RULES_CODE_POINT_SET_HPP

#include <cstddef>
#include <span>
#include <vector>

namespace tablescan::rules {

inline constexpr char32_t max_code_point = 0x10FFFF;
inline constexpr char32_t first_surrogate = 0xD800;
inline constexpr char32_t last_surrogate = 0xDFFF;

struct code_point_range {
    char32_t first;
    char32_t last;

    friend constexpr bool operator==(const code_point_range &, const code_point_range &) = default;
};

// Code points from 0 to max_code_point. The ranges are sorted and neither overlap nor touch, so
// two sets are equal exactly when their range lists are.
class code_point_set {
  public:
    constexpr code_point_set() = default;
    constexpr explicit code_point_set(std::span<const code_point_range> ranges)
    {
        for (const code_point_range &r : ranges) {
            add_range(r.first, r.last);
        }
    }

    constexpr void add(char32_t c) { add_range(c, c); }

    // Adds first..last (first <= last <= max_code_point).
    constexpr void add_range(char32_t first, char32_t last)
    {
        // Appending after the last range is the common case (properties come sorted).
        if (ranges_.empty() || first > ranges_.back().last + 1) {
            ranges_.push_back({first, last});
            return;
        }
        // The first range that ends at or after first - 1: it is the first one the new range
        // can join.
        std::size_t lo = 0;
        std::size_t hi = ranges_.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (ranges_[mid].last + 1 < first) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        std::size_t end = lo;
        code_point_range joined{first, last};
        while (end < ranges_.size() && ranges_[end].first <= last + 1) {
            joined.first = ranges_[end].first < joined.first ? ranges_[end].first : joined.first;
            joined.last = ranges_[end].last > joined.last ? ranges_[end].last : joined.last;
            ++end;
        }
        if (end == lo) {
            ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(lo), joined);
            return;
        }
        ranges_[lo] = joined;
        ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(lo + 1),
                      ranges_.begin() + static_cast<std::ptrdiff_t>(end));
    }

    constexpr code_point_set &operator|=(const code_point_set &o)
    {
        for (const code_point_range &r : o.ranges_) {
            add_range(r.first, r.last);
        }
        return *this;
    }

    // The code points from 0 to max_code_point that are not in the set.
    constexpr code_point_set complement() const
    {
        code_point_set out;
        char32_t next = 0;
        for (const code_point_range &r : ranges_) {
            if (r.first > next) {
                out.ranges_.push_back({next, r.first - 1});
            }
            next = r.last + 1;
        }
        if (next <= max_code_point) {
            out.ranges_.push_back({next, max_code_point});
        }
        return out;
    }

    // The set less the surrogates, which have no UTF-8 form.
    constexpr code_point_set without_surrogates() const
    {
        code_point_set out;
        for (const code_point_range &r : ranges_) {
            if (r.last < first_surrogate || r.first > last_surrogate) {
                out.ranges_.push_back(r);
                continue;
            }
            if (r.first < first_surrogate) {
                out.ranges_.push_back({r.first, first_surrogate - 1});
            }
            if (r.last > last_surrogate) {
                out.ranges_.push_back({last_surrogate + 1, r.last});
            }
        }
        return out;
    }

    constexpr bool contains(char32_t c) const
    {
        std::size_t lo = 0;
        std::size_t hi = ranges_.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (ranges_[mid].last < c) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo < ranges_.size() && ranges_[lo].first <= c;
    }

    constexpr bool empty() const { return ranges_.empty(); }
    constexpr std::span<const code_point_range> ranges() const { return ranges_; }

    friend constexpr bool operator==(const code_point_set &, const code_point_set &) = default;

  private:
    std::vector<code_point_range> ranges_;
};

}  // namespace tablescan::rules

#endif
