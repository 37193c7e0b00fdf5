// The refill step: keeps the unfinished token, reads more input and tells the caller how to go on.
#include <cerrno>
#include <cstdio>

#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

namespace {

constexpr const char *input_failed = "input in scanner failed";
constexpr const char *end_of_buffer_missed = "fatal scanner internal error--end of buffer missed";
constexpr const char *buffer_overflow = "input buffer overflow, can't enlarge buffer";

// A terminal: at most one line, so that its output comes before the next line is read. As with
// a block read, an interrupted getc is retried when retry_interrupted is set, and the line goes
// on; bytes that arrived before a failure are used, the error flag cleared, and a failure is
// fatal only when nothing arrived. errno is cleared for the read, as there.
template <class St>
[[gnu::noinline]] int32_t read_line(St st, char *destination, int32_t amount,
                                    bool retry_interrupted)
{
    int32_t count = 0;
    errno = 0;
    while (count < amount) {
        const int c = std::getc(st.in());
        if (c == EOF) {
            if (!std::ferror(st.in())) {
                break;
            }
            if (retry_interrupted && errno == EINTR) {
                errno = 0;
                std::clearerr(st.in());
                continue;
            }
            if (count == 0) {
                st.fail(input_failed);
            }
            std::clearerr(st.in());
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
template <class St>
int32_t read_block(St st, char *destination, int32_t amount, bool retry_interrupted)
{
    errno = 0;
    for (;;) {
        const size_t count = std::fread(destination, 1, static_cast<size_t>(amount), st.in());
        if (count > 0 || !std::ferror(st.in())) {
            // Bytes that arrived before an interruption or an error are used; the error flag
            // is cleared so that the next read, at the end of input say, is judged on its own.
            // An error that persists shows again on that read.
            if (count > 0 && std::ferror(st.in())) {
                std::clearerr(st.in());
            }
            return static_cast<int32_t>(count);
        }
        if (!retry_interrupted || errno != EINTR) {
            st.fail(input_failed);
        }
        errno = 0;
        std::clearerr(st.in());
    }
}

}  // namespace

template <class St>
int32_t get_next_buffer(St st, bool retry_interrupted)
{
    yy_buffer_state *const buffer = st.current_buffer();
    char *chars = buffer->chars;
    if (st.c_buf_p() > chars + st.n_chars() + 1) {
        st.fail(end_of_buffer_missed);
    }
    if (buffer->refillable == 0) {
        return st.c_buf_p() - st.text_ptr() == 1 ? tablescan::REFILL_END_OF_INPUT
                                                 : tablescan::REFILL_LAST_MATCH;
    }

    // Move the pending text to the front; the destination never lies after the source.
    const auto moved = static_cast<int32_t>(st.c_buf_p() - st.text_ptr() - 1);
    for (int32_t i = 0; i < moved; ++i) {
        chars[i] = st.text_ptr()[i];
    }

    if (buffer->status == tablescan::BUF_EOF_PENDING) {
        st.n_chars() = buffer->length = 0;
    } else {
        int64_t amount = static_cast<int64_t>(buffer->capacity) - moved - 1;
        if (amount <= 0) {
            if constexpr (St::fixed_limits) {
                st.fail(buffer_overflow);
            } else {
                // An object's buffer grows, and its moved bytes with it.
                grow_buffer(st.record(), buffer);
                chars = buffer->chars;
                amount = static_cast<int64_t>(buffer->capacity) - moved - 1;
            }
        }
        if (amount > YY_READ_CHUNK) {
            amount = YY_READ_CHUNK;
        }
        int32_t count = 0;
        bool read = false;
        if constexpr (!St::fixed_limits) {
            // An object's buffer on a descriptor or a read function.
            if (buffer == st.record().reader_buffer) {
                count = read_through(st.record(), chars + moved, static_cast<int32_t>(amount),
                                     retry_interrupted);
                read = true;
            }
        }
        // A null stream is never read: it is treated as a stream at its end.
        if (!read && st.in() != nullptr) {
            count =
                buffer->interactive != 0
                    ? read_line(st, chars + moved, static_cast<int32_t>(amount), retry_interrupted)
                    : read_block(st, chars + moved, static_cast<int32_t>(amount),
                                 retry_interrupted);
        }
        st.n_chars() = buffer->length = count;
    }

    int32_t outcome = tablescan::REFILL_CONTINUE;
    if (st.n_chars() == 0) {
        if (moved == 0) {
            outcome = tablescan::REFILL_END_OF_INPUT;
            restart(st, st.in());
        } else {
            outcome = tablescan::REFILL_LAST_MATCH;
            buffer->status = tablescan::BUF_EOF_PENDING;
        }
    }
    // The record's length counts the moved bytes too: a record that the token loop has not yet
    // adopted (input() refilled it first) takes yy_n_chars from it at its next end of buffer.
    st.n_chars() += moved;
    buffer->length = st.n_chars();
    chars[st.n_chars()] = '\0';
    chars[st.n_chars() + 1] = '\0';
    st.text_ptr() = chars;
    return outcome;
}

#define TABLESCAN_INSTANTIATE(St) template int32_t get_next_buffer(St, bool);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

#ifndef YY_OBJECT_INSTANTIATIONS

extern "C" int32_t yy_get_next_buffer(int retry_interrupted)
{
    return tablescan::detail::get_next_buffer(tablescan::process_wide{}, retry_interrupted != 0);
}

#endif
