// Writing tokens and texts to a stream: the echo of rule actions, and constant texts.
//
// With the GNU C library, bytes that fit a fully buffered stream's buffer are copied straight
// into it (glibc_stream_buffer.hpp), and the rest goes through the library without the stream's
// lock (the scanner is single-threaded). Elsewhere, and in builds with TABLESCAN_PORTABLE_OUTPUT
// or TABLESCAN_REFERENCE_LOOP defined, every write is a plain fwrite.
#ifndef TABLESCAN_OUTPUT_HPP
#define TABLESCAN_OUTPUT_HPP

#include <cstddef>
#include <cstdio>

#include "scanner.h"
#include "state_access.hpp"

#if defined(__GLIBC__) && !defined(TABLESCAN_PORTABLE_OUTPUT) && !defined(TABLESCAN_REFERENCE_LOOP)
#define TABLESCAN_GLIBC_OUTPUT_ 1
#include "glibc_stream_buffer.hpp"
#endif

namespace tablescan {

// The two ways of writing are two sets of definitions, each in a namespace of its own, so that
// translation units built with different settings and linked into one program keep theirs.
#if defined(TABLESCAN_GLIBC_OUTPUT_)
inline namespace output_into_stream_buffer {
#else
inline namespace output_through_fwrite {
#endif

[[gnu::always_inline]] inline void write_bytes(const char *bytes, std::size_t count, FILE *stream)
{
#if defined(TABLESCAN_GLIBC_OUTPUT_)
    if (!detail::copy_into_stream_buffer(bytes, count, stream)) {
        (void)fwrite_unlocked(bytes, 1, count, stream);
    }
#else
    (void)std::fwrite(bytes, 1, count, stream);
#endif
}

// Writes a constant text, its terminating NUL excluded.
template <std::size_t N>
[[gnu::always_inline]] inline void put_text(const char (&text)[N], FILE *stream)
{
    write_bytes(text, N - 1, stream);
}

// Writes one byte, as echo does a token of one byte.
[[gnu::always_inline]] inline void put_byte(char byte, FILE *stream)
{
#if defined(TABLESCAN_GLIBC_OUTPUT_)
    (void)putc_unlocked(byte, stream);
#else
    (void)std::fwrite(&byte, 1, 1, stream);
#endif
}

// yy_echo, inlined for rule actions: one write of the token, kept text included, to yyout, of
// the scanner that st names.
template <class St = process_wide>
[[gnu::always_inline]] inline void echo(St st = St{})
{
#if defined(TABLESCAN_GLIBC_OUTPUT_)
    if (st.leng() == 1) {
        (void)putc_unlocked(st.text()[0], st.out());
        return;
    }
#endif
    write_bytes(st.text(), static_cast<std::size_t>(st.leng()), st.out());
}

}  // namespace output_into_stream_buffer or output_through_fwrite
}  // namespace tablescan

#undef TABLESCAN_GLIBC_OUTPUT_

#endif
