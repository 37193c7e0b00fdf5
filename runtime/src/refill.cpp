// The refill step: keeps the unfinished token, reads more input and tells the caller how to go on.
#include <cerrno>
#include <cstdio>

#include "tablescan/internal.h"

namespace {

constexpr const char *input_failed = "input in scanner failed";

// A terminal: at most one line, so that its output comes before the next line is read. As with
// a block read, an interrupted getc is retried when retry_interrupted is set, and the line goes
// on; bytes that arrived before a failure are used, the error flag cleared, and a failure is
// fatal only when nothing arrived. errno is cleared for the read, as there.
[[gnu::noinline]] int32_t read_line(char *destination, int32_t amount, bool retry_interrupted)
{
    int32_t count = 0;
    errno = 0;
    while (count < amount) {
        const int c = std::getc(yyin);
        if (c == EOF) {
            if (!std::ferror(yyin)) {
                break;
            }
            if (retry_interrupted && errno == EINTR) {
                errno = 0;
                std::clearerr(yyin);
                continue;
            }
            if (count == 0) {
                yy_fatal_error(input_failed);
            }
            std::clearerr(yyin);
            break;
        }
        destination[count++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    return count;
}

// errno is cleared for the read, so that an interruption can be told from other failures; the
// read leaves in it whatever it set.
int32_t read_block(char *destination, int32_t amount, bool retry_interrupted)
{
    errno = 0;
    for (;;) {
        const size_t count = std::fread(destination, 1, static_cast<size_t>(amount), yyin);
        if (count > 0 || !std::ferror(yyin)) {
            // Bytes that arrived before an interruption or an error are used; the error flag
            // is cleared so that the next read, at the end of input say, is judged on its own.
            // An error that persists shows again on that read.
            if (count > 0 && std::ferror(yyin)) {
                std::clearerr(yyin);
            }
            return static_cast<int32_t>(count);
        }
        if (!retry_interrupted || errno != EINTR) {
            yy_fatal_error(input_failed);
        }
        errno = 0;
        std::clearerr(yyin);
    }
}

}  // namespace

extern "C" int32_t yy_get_next_buffer(int retry_interrupted)
{
    yy_buffer_state *const buffer = yy_current_buffer();
    char *const chars = buffer->chars;
    if (yy_c_buf_p > chars + yy_n_chars + 1) {
        yy_fatal_error("fatal scanner internal error--end of buffer missed");
    }
    if (buffer->refillable == 0) {
        return yy_c_buf_p - yytext_ptr == 1 ? tablescan::REFILL_END_OF_INPUT
                                            : tablescan::REFILL_LAST_MATCH;
    }

    // Move the pending text to the front; the destination never lies after the source.
    const auto moved = static_cast<int32_t>(yy_c_buf_p - yytext_ptr - 1);
    for (int32_t i = 0; i < moved; ++i) {
        chars[i] = yytext_ptr[i];
    }

    if (buffer->status == tablescan::BUF_EOF_PENDING) {
        yy_n_chars = buffer->length = 0;
    } else {
        int64_t amount = static_cast<int64_t>(buffer->capacity) - moved - 1;
        if (amount <= 0) {
            yy_fatal_error("input buffer overflow, can't enlarge buffer");
        }
        if (amount > YY_READ_CHUNK) {
            amount = YY_READ_CHUNK;
        }
        int32_t count = 0;
        // A null stream is never read: it is treated as a stream at its end.
        if (yyin != nullptr) {
            count =
                buffer->interactive != 0
                    ? read_line(chars + moved, static_cast<int32_t>(amount), retry_interrupted != 0)
                    : read_block(chars + moved, static_cast<int32_t>(amount),
                                 retry_interrupted != 0);
        }
        yy_n_chars = buffer->length = count;
    }

    int32_t outcome = tablescan::REFILL_CONTINUE;
    if (yy_n_chars == 0) {
        if (moved == 0) {
            outcome = tablescan::REFILL_END_OF_INPUT;
            yyrestart(yyin);
        } else {
            outcome = tablescan::REFILL_LAST_MATCH;
            buffer->status = tablescan::BUF_EOF_PENDING;
        }
    }
    // The record's length counts the moved bytes too: a record that the token loop has not yet
    // adopted (input() refilled it first) takes yy_n_chars from it at its next end of buffer.
    yy_n_chars += moved;
    buffer->length = yy_n_chars;
    chars[yy_n_chars] = '\0';
    chars[yy_n_chars + 1] = '\0';
    yytext_ptr = chars;
    return outcome;
}
