// Universal character names in identifiers and preprocessing numbers, as C23 takes them: one that
// starts an identifier names an XID_Start code point, any other an XID_Continue one.
#ifndef C_TOKENIZER_UNIVERSAL_NAMES_HPP
#define C_TOKENIZER_UNIVERSAL_NAMES_HPP

#include <cstddef>

namespace c_source {

// The bytes of the token [text, text + length) before its first universal character name that
// C23 does not take where it stands; length when there is none. identifier: the token is an
// identifier, so that its first character must be XID_Start (a preprocessing number's first is a
// digit or a dot). A backslash in the token starts a universal character name: \u and 4 hex
// digits or \U and 8, as the rules take them.
std::size_t taken_by_c23(const char *text, std::size_t length, bool identifier);

// The bytes of the universal character name at text: 6 for \u, 10 for \U.
std::size_t universal_name_length(const char *text);

}  // namespace c_source

#endif
