// UTF-8 written and read by the tests on their own, from the definition of well-formed
// sequences, sharing nothing with the rule compiler: the oracle its code-point sets are held to.
#ifndef TESTS_UNICODE_UTF8_FORMS_HPP
#define TESTS_UNICODE_UTF8_FORMS_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode_test {

// The shortest form of c, valid or not (a surrogate gets its three bytes).
inline std::string encode(char32_t c)
{
    std::string s;
    auto put = [&](unsigned v) { s += static_cast<char>(static_cast<unsigned char>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return s;
}

// The length of the well-formed sequence at the start of s, 0 when there is none; its code
// point in c. Overlong forms, surrogates, values past U+10FFFF and truncated sequences are not
// well formed.
inline std::size_t decode(std::string_view s, char32_t &c)
{
    if (s.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, c = b0 & 0x1Fu, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, c = b0 & 0x0Fu, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, c = b0 & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace unicode_test

#endif
