/*
 * Finds each backslash of a token, decodes the code point it names and looks that up by binary
 * search in the XID_Start or XID_Continue ranges, stopping at the first one refused.
 */
#include "universal_names.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "tablescan/rules/unicode_properties.hpp"

namespace c_source {

namespace {

// The search relies on ranges being sorted and disjoint.
bool has(std::span<const tablescan::rules::code_point_range> ranges, char32_t c)
{
    // The first range that ends at c or after it.
    const auto r = std::partition_point(ranges.begin(), ranges.end(),
                                        [c](const auto &range) { return range.last < c; });
    return r != ranges.end() && r->first <= c;
}

char32_t hex_value(const char *digits, std::size_t count)
{
    char32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char d = digits[i];
        // Takes hex digits only, unchecked; | 0x20 folds case, so 'E' gives 4 + 10 = 14.
        const int v = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<char32_t>(v);
    }
    return value;
}

}  // namespace

std::size_t universal_name_length(const char *text)
{
    return text[1] == 'u' ? 6 : 10;
}

std::size_t taken_by_c23(const char *text, std::size_t length, bool identifier)
{
    const char *const end = text + length;
    for (const char *p = text; p < end;) {
        p = static_cast<const char *>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        const std::size_t digits = universal_name_length(p) - 2;
        const char32_t c = hex_value(p + 2, digits);
        const bool first = identifier && p == text;
        if (!(first ? has(tablescan::rules::unicode::xid_start_ranges, c)
                    : has(tablescan::rules::unicode::xid_continue_ranges, c))) {
            // 0 tells checked_token that the refused name comes first.
            return static_cast<std::size_t>(p - text);
        }
        p += digits + 2;
    }
    return length;
}

}  // namespace c_source
