// Columns of the scan position, for state accesses that keep them (St::tracks_columns): counted
// in bytes, or, for an access whose columns_in_code_points is true, in UTF-8 code points, where
// every byte but a continuation byte (0x80 to 0xBF) starts one.
#ifndef TABLESCAN_COLUMNS_HPP
#define TABLESCAN_COLUMNS_HPP

#include <cstdint>

namespace tablescan::detail {

template <class St>
consteval bool counts_code_points()
{
    if constexpr (requires { St::columns_in_code_points; }) {
        return St::columns_in_code_points;
    } else {
        return false;
    }
}

// The columns that byte takes.
template <bool code_points>
[[gnu::always_inline]] inline int32_t width_of(char byte)
{
    if constexpr (code_points) {
        return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1 : 0;
    } else {
        return 1;
    }
}

// The columns that the bytes from begin to end take.
template <bool code_points>
inline int32_t width_of(const char *begin, const char *end)
{
    if constexpr (code_points) {
        int32_t width = 0;
        for (const char *p = begin; p < end; ++p) {
            width += width_of<true>(*p);
        }
        return width;
    } else {
        return static_cast<int32_t>(end - begin);
    }
}

// The column (from 1) after the bytes from begin to end, which started at column.
template <bool code_points = false>
inline int32_t column_after(int32_t column, const char *begin, const char *end)
{
    for (const char *p = end; p > begin; --p) {
        if (p[-1] == '\n') {
            return width_of<code_points>(p, end) + 1;
        }
    }
    return column + width_of<code_points>(begin, end);
}

// The column after byte, taken at column.
template <class St>
[[gnu::always_inline]] inline int32_t column_after_byte(int32_t column, char byte)
{
    return byte == '\n' ? 1 : column + width_of<counts_code_points<St>()>(byte);
}

}  // namespace tablescan::detail

#endif
