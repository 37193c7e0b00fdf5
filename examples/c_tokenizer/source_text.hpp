// C source text as the tokenizer scans it: the bytes read, with every line end made a newline
// and every backslash-newline splice removed, read in pieces into a window of whole lines, and
// the map from that text back to the lines of the bytes read.
#ifndef C_TOKENIZER_SOURCE_TEXT_HPP
#define C_TOKENIZER_SOURCE_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace c_source {

// Joins the lines of the piece of bytes read [in, in + size) into out, which has room for size
// bytes and may be in (the join only removes bytes, so it never writes past where it reads):
// CR LF and a lone CR become one newline, and a backslash directly followed by a line end is
// removed with it, the offset in the text of each such splice appended to splices (offset is the
// offset in the text of out[0]). The removal is one pass: a backslash that a splice's removal puts
// before a newline (\ \ newline newline) stays. Unless last, it stops before a backslash or CR at
// the end of the piece whose line end or splice the next piece may complete. Returns the bytes of
// the piece taken and the bytes of text written.
std::pair<std::size_t, std::size_t> join_lines(const char *in, std::size_t size, bool last,
                                               char *out, std::size_t offset,
                                               std::vector<std::size_t> &splices);

// The text of a stream, held in a window of whole lines: it ends after a newline, or at the end
// of input. The window is refilled from its first byte that is still needed.
class text_window {
  public:
    // piece: the bytes a read asks for.
    text_window(std::FILE *stream, std::size_t piece) : stream_(stream), piece_(piece) {}

    // Drops the window's bytes before keep, then reads and joins pieces until the window holds at
    // least want bytes of text and a newline after them, or the input ends. Returns false on a
    // read error.
    bool refill(std::size_t keep, std::size_t want);

    // The text of the window, followed by room for two bytes more (a memory buffer's sentinel).
    char *text() { return text_.data(); }
    // Bytes of text up to the window's cut: after its last newline, or all of them at the end of
    // input; 0 when there is no such line yet.
    std::size_t cut() const { return cut_; }
    std::size_t size() const { return size_; }
    bool input_ended() const { return input_ended_; }
    // The offset in the whole text of the window's first byte.
    std::size_t offset() const { return offset_; }
    std::size_t bytes_read() const { return bytes_read_; }
    std::vector<std::size_t> &splices() { return splices_; }

  private:
    std::FILE *stream_;
    std::size_t piece_;
    // The window's text, then the held_ bytes read last and not yet joined: a piece's last
    // bytes, which the next piece decides. Never shrinks, so its pages are reused.
    std::vector<char> text_;
    std::size_t held_ = 0;
    std::size_t size_ = 0;  // bytes of text in the window
    std::size_t cut_ = 0;
    std::size_t offset_ = 0;
    std::size_t bytes_read_ = 0;
    bool input_ended_ = false;
    std::vector<std::size_t> splices_;  // offsets in the whole text, in order
};

// Lines of the bytes read, for offsets in the text given in increasing order.
class line_map {
  public:
    explicit line_map(std::vector<std::size_t> &splices) : splices_(splices) {}

    // The line of the bytes read on which the token at offset starts, given the number of the
    // line of the text it starts on (1 + the newlines of the text before it). Splices directly
    // before a token belong to it, as a compiler's lexer reads them: the token starts on the line
    // of the first one's backslash. Offsets must not decrease from one call to the next.
    std::int64_t line_of(std::size_t offset, std::int64_t text_line)
    {
        while (next_ < splices_.size() && splices_[next_] < offset) {
            ++next_;
        }
        return text_line + static_cast<std::int64_t>(passed_ + next_);
    }

    // Forgets the splices that line_of has passed, so that only those ahead are kept.
    void drop_passed()
    {
        splices_.erase(splices_.begin(), splices_.begin() + static_cast<std::ptrdiff_t>(next_));
        passed_ += next_;
        next_ = 0;
    }

  private:
    std::vector<std::size_t> &splices_;
    std::size_t passed_ = 0;  // splices dropped
    std::size_t next_ = 0;    // splices kept before the last offset asked for
};

}  // namespace c_source

#endif
