// The first two translation steps over C source read in pieces: line ends, then splices; and
// the window of whole lines that the tokenizer scans.
#include "source_text.hpp"

#include <cstring>

namespace c_source {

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

// Between the backslashes and carriage returns, which memchr finds, the bytes are moved as
// blocks; none is moved while out and the byte read are the same, before the first splice or CR.
std::pair<std::size_t, std::size_t> join_lines(const char *in, std::size_t size, bool last,
                                               char *out, std::size_t offset,
                                               std::vector<std::size_t> &splices)
{
    const char *const end = in + size;
    const char *p = in;
    char *o = out;
    const char *backslash = find(p, end, '\\');
    const char *carriage_return = find(p, end, '\r');
    for (;;) {
        const char *const next = backslash < carriage_return ? backslash : carriage_return;
        if (o != p) {
            std::memmove(o, p, static_cast<std::size_t>(next - p));
        }
        o += next - p;
        p = next;
        if (p == end) {
            break;
        }
        if (*p == '\r') {
            if (p + 1 == end && !last) {
                break;  // CR LF or a lone CR
            }
            p += line_end_at(p, end);
            *o++ = '\n';
        } else {
            const char *const after = p + 1;
            if (!last && (after == end || (*after == '\r' && after + 1 == end))) {
                break;  // a splice or not, over CR LF or a lone CR
            }
            if (const std::size_t line_end = line_end_at(after, end); line_end != 0) {
                splices.push_back(offset + static_cast<std::size_t>(o - out));
                p = after + line_end;
            } else {
                *o++ = '\\';
                ++p;
            }
        }
        if (backslash < p) {
            backslash = find(p, end, '\\');
        }
        if (carriage_return < p) {
            carriage_return = find(p, end, '\r');
        }
    }
    return {static_cast<std::size_t>(p - in), static_cast<std::size_t>(o - out)};
}

bool text_window::refill(std::size_t keep, std::size_t want)
{
    if (keep != 0) {
        std::memmove(text_.data(), text_.data() + keep, size_ - keep + held_);
    }
    size_ -= keep;
    offset_ += keep;
    std::size_t searched = 0;  // text_[0, searched) holds no newline
    for (;;) {
        if (input_ended_) {
            cut_ = size_;
            return true;
        }
        if (size_ >= want) {
            // The last newline is usually a line's length from the end.
            for (std::size_t i = size_; i > searched; --i) {
                if (text_[i - 1] == '\n') {
                    cut_ = i;
                    return true;
                }
            }
            searched = size_;
        }
        // The piece is read behind the held bytes and joined where it lies.
        if (text_.size() < size_ + held_ + piece_ + 2) {
            text_.resize(size_ + held_ + piece_ + 2);
        }
        char *const in = text_.data() + size_;
        const std::size_t got = std::fread(in + held_, 1, piece_, stream_);
        bytes_read_ += got;
        if (got < piece_) {
            if (std::ferror(stream_) != 0) {
                return false;
            }
            input_ended_ = true;
        }
        const std::size_t available = held_ + got;
        const auto [taken, written] =
            join_lines(in, available, input_ended_, in, offset_ + size_, splices_);
        size_ += written;
        held_ = available - taken;
        if (held_ != 0 && written != taken) {
            std::memmove(in + written, in + taken, held_);
        }
    }
}

}  // namespace c_source
