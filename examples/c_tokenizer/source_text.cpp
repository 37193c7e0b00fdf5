// Reading C source whole, and the first two translation steps over it: line ends, then splices.
#include "source_text.hpp"

#include <cstring>

namespace c_source {

bool read_all(std::FILE *stream, source_text &text)
{
    constexpr std::size_t chunk = 1 << 16;
    std::size_t size = 0;
    for (;;) {
        text.bytes.resize(size + chunk);
        const std::size_t got = std::fread(text.bytes.data() + size, 1, chunk, stream);
        size += got;
        if (got < chunk) {
            break;
        }
    }
    text.bytes.resize(size);
    text.bytes_read = size;
    return std::ferror(stream) == 0;
}

namespace {

// The first byte at or after from that is c, or end.
const char *find(const char *from, const char *end, char c)
{
    const void *const found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char *>(found) : end;
}

// The length of the line end at p (CR LF, CR or newline), or 0 when none starts there.
std::size_t line_end_at(const char *p, const char *end)
{
    if (p == end) {
        return 0;
    }
    if (*p == '\n') {
        return 1;
    }
    if (*p == '\r') {
        return p + 1 < end && p[1] == '\n' ? 2 : 1;
    }
    return 0;
}

}  // namespace

// The text never grows, so it is written over the bytes read: out never passes in. Between the
// backslashes and carriage returns, which memchr finds, the bytes are moved as blocks, and not at
// all before the first change.
void join_lines(source_text &text)
{
    char *const base = text.bytes.data();
    const char *const end = base + text.bytes.size();
    const char *in = base;
    char *out = base;
    const char *backslash = find(in, end, '\\');
    const char *carriage_return = find(in, end, '\r');
    for (;;) {
        const char *const next = backslash < carriage_return ? backslash : carriage_return;
        const auto run = static_cast<std::size_t>(next - in);
        if (out != in && run != 0) {
            std::memmove(out, in, run);
        }
        out += run;
        in = next;
        if (in == end) {
            break;
        }
        if (*in == '\r') {
            // Measured before the newline is written: out may be in.
            in += line_end_at(in, end);
            *out++ = '\n';
        } else if (const std::size_t line_end = line_end_at(in + 1, end); line_end != 0) {
            text.splices.push_back(static_cast<std::size_t>(out - base));
            in += 1 + line_end;
        } else {
            *out++ = '\\';
            ++in;
        }
        if (backslash < in) {
            backslash = find(in, end, '\\');
        }
        if (carriage_return < in) {
            carriage_return = find(in, end, '\r');
        }
    }
    text.size = static_cast<std::size_t>(out - base);
    text.bytes.resize(text.size + 2);
    text.bytes[text.size] = '\0';
    text.bytes[text.size + 1] = '\0';
}

}  // namespace c_source
