// C source text as the tokenizer scans it: the bytes read, with every line end made a newline
// and every backslash-newline splice removed, and the map from that text back to the lines of
// the bytes read.
#ifndef C_TOKENIZER_SOURCE_TEXT_HPP
#define C_TOKENIZER_SOURCE_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace c_source {

struct source_text {
    std::vector<char> bytes;           // the text, then two 0 bytes (a memory buffer's sentinel)
    std::size_t size = 0;              // bytes of text, the two 0 bytes not counted
    std::size_t bytes_read = 0;        // bytes of input before the line ends and splices went
    std::vector<std::size_t> splices;  // where each splice was, as an offset in the text, in order
};

// Reads stream to its end into text.bytes and text.bytes_read. Returns false on a read error.
bool read_all(std::FILE *stream, source_text &text);

// Turns the bytes read into the text, in place: CR LF and a lone CR become one newline, and a
// backslash directly followed by a line end is removed with it, its offset recorded in splices.
// The removal is one pass over the bytes read: a backslash that a splice's removal puts before a
// newline stays (\ \ newline newline leaves \ newline). Appends the two 0 bytes.
void join_lines(source_text &text);

// Lines of the bytes read, for offsets in the text given in increasing order.
class line_map {
  public:
    explicit line_map(const std::vector<std::size_t> &splices) : splices_(splices) {}

    // The line of the bytes read on which the token at offset starts, given the number of the
    // line of the text it starts on (1 + the newlines of the text before it). Splices directly
    // before a token belong to it, as a compiler's lexer reads them: the token starts on the line
    // of the first one's backslash. Offsets must not decrease from one call to the next.
    std::int64_t line_of(std::size_t offset, std::int64_t text_line)
    {
        while (next_ < splices_.size() && splices_[next_] < offset) {
            ++next_;
        }
        return text_line + static_cast<std::int64_t>(next_);
    }

  private:
    const std::vector<std::size_t> &splices_;
    std::size_t next_ = 0;  // splices before the last offset asked for
};

}  // namespace c_source

#endif
