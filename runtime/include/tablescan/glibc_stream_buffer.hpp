// Copying bytes straight into a GNU C library stream's buffer, as its own putc does for one
// byte. An fwrite per token costs a library call, a lock and a search for a newline; the token
// loop writes most of its output a few bytes at a time, so that cost would dominate.
//
// This reads the stream's private fields, whose layout putc itself relies on: the buffer's next
// free byte (_IO_write_ptr), its end (_IO_write_end) and the buffering bits of _flags. putc
// copies one byte inline when _IO_write_ptr is below _IO_write_end, and fwrite copies into a
// fully buffered stream's buffer the same way, so the bytes and their order against other
// streams stay the same. The copy is taken only when the stream is neither line-buffered nor
// unbuffered and the room, as a signed difference, holds the whole write: a line-buffered
// stream keeps _IO_write_end at the start of its buffer so that every write reaches the
// library's newline handling, and its room is then negative. Every other write goes through
// the library.
#ifndef TABLESCAN_GLIBC_STREAM_BUFFER_HPP
#define TABLESCAN_GLIBC_STREAM_BUFFER_HPP

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tablescan::detail {

// Buffering bits of a stream's _flags (values fixed by the library's ABI; its public header no
// longer names them).
inline constexpr int stream_line_buffered = 0x0200;
inline constexpr int stream_unbuffered = 0x0002;

// Copies the bytes into the stream's buffer and returns true when the stream is fully buffered
// and has room for all of them; otherwise writes nothing and returns false.
[[gnu::always_inline]] inline bool copy_into_stream_buffer(const char *bytes, std::size_t count,
                                                           FILE *stream)
{
    const std::ptrdiff_t room = stream->_IO_write_end - stream->_IO_write_ptr;
    if ((stream->_flags & (stream_line_buffered | stream_unbuffered)) != 0 || room <= 0 ||
        static_cast<std::size_t>(room) < count) {
        return false;
    }
    std::memcpy(stream->_IO_write_ptr, bytes, count);
    stream->_IO_write_ptr += count;
    return true;
}

}  // namespace tablescan::detail

#endif
