// The token set-up: what every match stores before its action runs, written once for the token
// loop, the reference loop and the deferred set-up of echoed bytes and words. Which of its steps a
// caller has already decided is a parameter known when compiled (set_up_paths).
#ifndef TABLESCAN_TOKEN_SET_UP_HPP
#define TABLESCAN_TOKEN_SET_UP_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "columns.hpp"
#include "dense_automaton.hpp"
#include "internal.h"
#include "state_access.hpp"
#include "table_set.hpp"

namespace tablescan::detail {

inline constexpr const char *token_too_large = "token too large, exceeds YYLMAX";

// The end-of-buffer action's number.
template <table_set T>
inline constexpr int end_of_buffer_action = T::num_rules + 1;

// The scan state that the token loop keeps in locals between two reads of the state (design
// comment in token_loop.hpp, 10) and hands to every step of a scan. The start state is read
// with it but kept apart, in a register of its own.
struct scan_state {
    char *bp;        // the scan position; the byte there is in place
    char held;       // the byte at bp
    int32_t kept;    // the length of the kept text
    char *deferred;  // the first byte of the token before bp whose set-up is left undone (12,
                     // 19), or null
};

// A match as the set-up takes it.
struct match_bytes {
    char *bp;           // the token's first byte in the buffer
    char *cp;           // the byte after its last
    int32_t kept;       // the length of the kept text in front of it
    int32_t lp;         // the accept-list position of the state that gave the action
    int action;         // a rule, or the end-of-buffer action
    int lines;          // 1 or 0: its action is a rule whose text can hold a newline or not;
                        // -1: tell it from the action
    const char *end;    // the end of the buffer's valid bytes and sentinel (rules only)
    const int32_t *sp;  // the top of the state stack (end-of-buffer matches)
    char *deferred;     // the start of a token before bp whose set-up is undone (12, 19),
                        // finished before a failure
};

// The steps of the set-up that a caller has decided when compiled.
struct set_up_paths {
    bool one_byte_rule = false;  // the match is one byte and its action a rule
    bool rule = false;           // the action is a rule, not the end-of-buffer action
    bool word = false;           // a word (design comment, 11): no kept text, end known
    bool echoed = false;         // the token's set-up was left undone (an echoed byte, or a
                                 // word of 19): its newlines are counted, the byte after it is
                                 // in place and there is no kept text to drop
    bool plain = false;          // the reference loop: every byte copied, lines from the text
    bool in_place = false;       // the actions read the token in place: its copy into yytext
                                 // is left undone, and only the limit checked (25); there is
                                 // no kept text (29)
};

// Copies a match and its terminating 0 into yytext; short matches without a library call.
[[gnu::always_inline]] inline void copy_token(char *text, const char *bytes, std::ptrdiff_t length)
{
    if (length == 1) {
        text[0] = bytes[0];
    } else if (length < 16) {
        for (std::ptrdiff_t i = 0; i < length; ++i) {
            text[i] = bytes[i];
        }
    } else {
        std::memcpy(text, bytes, static_cast<std::size_t>(length));
    }
    text[length] = '\0';
}

// Newlines among the bytes of a match.
inline int32_t count_newlines(const char *text, std::ptrdiff_t length)
{
    int32_t lines = 0;
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        lines += text[i] == '\n';
    }
    return lines;
}

// count_newlines 16 bytes a step while 16 are left, the rest one by one (27). Reads only the
// match's own bytes.
inline int32_t count_newlines_by_blocks(const char *text, std::ptrdiff_t length)
{
    std::ptrdiff_t i = 0;
    int32_t lines = 0;
#if defined(__SSE2__)
    if (length >= 16) {
        const __m128i newline = _mm_set1_epi8('\n');
        const __m128i one = _mm_set1_epi8(1);
        // Each block's newlines as 0 or 1 by lane, summed into the two 64-bit halves.
        __m128i sums = _mm_setzero_si128();
        for (; length - i >= 16; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            const __m128i found = _mm_and_si128(_mm_cmpeq_epi8(bytes, newline), one);
            sums = _mm_add_epi64(sums, _mm_sad_epu8(found, _mm_setzero_si128()));
        }
        lines = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < length; ++i) {
        lines += text[i] == '\n';
    }
    return lines;
}

// Whether the action is a rule whose text can hold a newline.
template <table_set T>
[[gnu::always_inline]] constexpr bool counts_lines(int action)
{
    return action <= T::num_rules &&
           T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0;
}

// The end-of-buffer match of a walk that has read pending bytes of an unfinished token behind
// kept bytes of kept text, more than the token text holds. The token the walk ends with is at
// least its longest accepted prefix so far, so the scan ends now if that prefix is over the
// limit; otherwise the walk goes on after the refill and the token's own set-up decides, so
// that where a read ended never does. The state stack at sp holds the end-of-buffer state; each
// state below it that accepts nothing stands for one byte, since the walk pushes one state per
// byte except over runs of an accepting state. The pending bytes are recomputed onto the stack
// after the refill, one state each after the start state, and one more at a real NUL: without
// runs they fit, since the end-of-buffer state itself was pushed after them. Only a stack with a
// skipped run in it can stand for more pending bytes; they would not fit, and the scan ends
// with the token limit's message, even where the run and the tail behind it, which accepts
// nothing, would fall back to a token within the limit.
template <table_set T, class St>
[[gnu::noinline]] void check_unfinished_token(St st, const int32_t *sp, std::ptrdiff_t pending,
                                              int32_t kept)
{
    const auto &a = automaton<T>();
    if (pending > st.state_stack_entries() - 2) {
        st.fail(token_too_large);
    }
    std::ptrdiff_t accepted = pending;
    for (const int32_t *state = sp - 1; state > st.state_buf(); --state, --accepted) {
        if (a.first_action[static_cast<std::size_t>(*state)] != 0) {
            break;
        }
    }
    if (accepted > st.text_capacity() - 1 - kept) {
        st.fail(token_too_large);
    }
}

// The same check as the plain algorithm makes it: entry i of the state stack is the state after
// i pending bytes, so the highest accepting entry gives the longest accepted prefix. The
// end-of-buffer state was pushed after the pending bytes, so recomputing them (one entry each
// after the start state, and one more at a real NUL) fits the stack.
template <table_set T, class St>
[[gnu::noinline]] void check_unfinished_token_plainly(St st, std::ptrdiff_t pending, int32_t kept)
{
    std::ptrdiff_t accepted = pending;
    const auto accepts = [](int state) {
        const int lp = T::yy_accept[static_cast<std::size_t>(state)];
        return lp != 0 && lp < T::yy_accept[static_cast<std::size_t>(state) + 1];
    };
    while (accepted > 0 && !accepts(st.state_buf()[accepted])) {
        --accepted;
    }
    if (accepted + kept > st.text_capacity() - 1) {
        st.fail(token_too_large);
    }
}

// The copy into yytext that the set-ups of a scanner whose actions read their token in place
// leave undone (design comment in token_loop.hpp, 25), made when yylex is about to return: the
// token's bytes at yytext_ptr behind the kept text, and its 0, as the set-up and a give-back
// would have left them; and the 0 at the scan position that the set-ups leave unwritten (30).
// Only bytes of the current buffer's valid bytes and sentinel are read or written, and no more
// than yytext holds, so that an action that broke the declaration leaves a wrong text, never a
// read or a write out of bounds.
template <class St>
[[gnu::noinline]] void finish_token_text(St st)
{
    char *const text = st.text();
    const std::ptrdiff_t room = st.text_capacity() - 1;
    const std::ptrdiff_t kept = std::clamp<std::ptrdiff_t>(st.prev_more_offset(), 0, room);
    std::ptrdiff_t length = std::clamp<std::ptrdiff_t>(st.leng() - kept, 0, room - kept);
    const yy_buffer_state *const buffer = st.current_buffer();
    const auto from = reinterpret_cast<std::uintptr_t>(st.text_ptr());
    if (buffer == nullptr || buffer->chars == nullptr) {
        length = 0;
    } else {
        const auto start = reinterpret_cast<std::uintptr_t>(buffer->chars);
        const std::int64_t valid = std::clamp<std::int64_t>(st.n_chars(), 0, buffer->capacity);
        const auto end = start + static_cast<std::uintptr_t>(valid) + 2;
        length = from < start || from >= end
                     ? 0
                     : std::min(length, static_cast<std::ptrdiff_t>(end - from));
        if (const auto at = reinterpret_cast<std::uintptr_t>(st.c_buf_p());
            at >= start && at < end) {
            *st.c_buf_p() = '\0';
        }
    }
    if (length > 0) {
        std::memcpy(text + kept, st.text_ptr(), static_cast<std::size_t>(length));
    }
    text[kept + length] = '\0';
}

template <table_set T, class St>
void finish_echoed_token_at(St st, char *byte);
template <table_set T, class St>
void finish_deferred_token_at(St st, char *from, int start);

// Finishes the set-up of the token at `from` if its set-up was left undone (from is not null);
// words: it may be a word of 19, scanned from state start, not only an echoed byte, scanned
// from state 1.
template <table_set T, bool words = false, class St>
[[gnu::always_inline]] inline void finish_deferred_token(St st, char *from,
                                                         [[maybe_unused]] int start = 1)
{
    if (from != nullptr) {
        if constexpr (words) {
            finish_deferred_token_at<T>(st, from, start);
        } else {
            finish_echoed_token_at<T>(st, from);
        }
    }
}

// A match longer than the token text holds behind its kept text. A rule's token ends the scan
// where the text is fixed, and makes it grow otherwise. An end-of-buffer match may be longer:
// its final 0 byte is not text of the token, and the check of the unfinished token decides
// whether the token can still fit. Returns how many bytes to copy; nothing reads an
// end-of-buffer match's text before the next match.
template <set_up_paths P, table_set T, class St>
[[gnu::noinline]] std::ptrdiff_t text_of_long_match(St st, int action, std::ptrdiff_t length,
                                                    int32_t kept, const int32_t *sp, char *deferred)
{
    if (P.rule || action != end_of_buffer_action<T>) {
        finish_deferred_token<T>(st, deferred);
        if constexpr (St::fixed_limits) {
            st.fail(token_too_large);
        } else {
            st.grow_text(length + kept + 1);
            return length;
        }
    }
    if constexpr (St::fixed_limits) {
        if (length - 1 > st.text_capacity() - 1 - kept) {
            if constexpr (P.plain) {
                check_unfinished_token_plainly<T>(st, length - 1, kept);
            } else {
                check_unfinished_token<T>(st, sp, length - 1, kept);
            }
        }
    }
    return st.text_capacity() - 1 - kept;
}

// A match longer than the text holds, as the set-up's paths let it be: a rule's token ends the
// scan at once where the text is fixed, a word's after the token before it is finished.
template <set_up_paths P, table_set T, class St>
[[gnu::always_inline]] inline std::ptrdiff_t text_of_long(St st, const match_bytes &m,
                                                          std::ptrdiff_t length, int32_t kept)
{
    if constexpr (St::fixed_limits && (P.rule || P.one_byte_rule) && !P.plain) {
        if constexpr (P.word) {
            finish_deferred_token<T>(st, m.deferred);
        }
        st.fail(token_too_large);
    } else {
        return text_of_long_match<P, T>(st, m.action, length, kept, m.sp, m.deferred);
    }
}

// The token set-up of every match: copies the bytes from bp to cp behind the kept text into
// yytext, terminates the token in the buffer, stores the variables that the action and the next
// scan read, and counts the token's newlines if its action is a rule whose text can hold one.
// Returns the byte held in place of the terminating 0.
//
// Short tokens are copied as one 16-byte block when the buffer has those bytes after bp (the
// end of its valid bytes and sentinel tells) and the text the room; what lands behind the
// terminator is never read.
template <set_up_paths P, table_set T, class St>
[[gnu::always_inline]] inline char set_up_token(St st, const match_bytes &m)
{
    char *const bp = m.bp;
    char *const cp = m.cp;
    const int32_t kept = P.word || P.in_place ? 0 : m.kept;
    const std::ptrdiff_t length = P.one_byte_rule ? 1 : cp - bp;
    if constexpr (P.plain) {
        std::ptrdiff_t text_length = m.action == end_of_buffer_action<T> ? length - 1 : length;
        if (text_length > st.text_capacity() - 1 - kept) {
            text_length = text_of_long<P, T>(st, m, length, kept);
        }
        yy_strncpy(st.text() + kept, bp, static_cast<int32_t>(text_length));
        st.text()[kept + text_length] = '\0';
    } else if constexpr (P.in_place) {
        if (length > st.text_capacity() - 1 - kept) [[unlikely]] {
            (void)text_of_long<P, T>(st, m, length, kept);
        }
    } else if constexpr (P.one_byte_rule) {
        if constexpr (St::fixed_limits) {
            if (length > st.text_capacity() - 1 - kept) [[unlikely]] {
                (void)text_of_long<P, T>(st, m, length, kept);
            }
        } else {
            // A text that grows holds at least 16 bytes: one byte without kept text fits.
            if (kept != 0 && length > st.text_capacity() - 1 - kept) [[unlikely]] {
                (void)text_of_long<P, T>(st, m, length, kept);
            }
        }
        char *const text = st.text();
        text[kept] = *bp;
        text[kept + 1] = '\0';
    } else {
        const char *const end = P.rule ? m.end : st.current_buffer()->chars + st.n_chars() + 2;
        // A text that grows holds at least 17 bytes, so a block fits without kept text (23).
        const bool block =
            P.word ? length < 16 && end - (bp + 1) >= 16
                   : length < 16 &&
                         ((!St::fixed_limits && kept == 0) || kept <= st.text_capacity() - 16) &&
                         end - bp >= 16;
        if (block) [[likely]] {
            char *const text = st.text();
            std::memcpy(text + kept, bp, 16);
            text[kept + length] = '\0';
        } else {
            std::ptrdiff_t text_length = length;
            if (length > st.text_capacity() - 1 - kept) [[unlikely]] {
                text_length = text_of_long<P, T>(st, m, length, kept);
            }
            copy_token(st.text() + kept, bp, text_length);
        }
    }
    const char held = *cp;
    // A token read in place is not terminated in the buffer, and its kept text's lengths stay 0
    // (30).
    if constexpr (!P.echoed && !P.in_place) {
        *cp = '\0';
    }
    st.lp() = m.lp;
    st.hold_char() = held;
    st.text_ptr() = bp;
    st.leng() = static_cast<int32_t>(length) + kept;
    if constexpr (!P.in_place) {
        st.prev_more_offset() = kept;
    }
    if constexpr (!P.echoed && !P.in_place) {
        st.more_offset() = 0;
    }
    st.c_buf_p() = cp;
    const auto lines = [&m] { return m.lines >= 0 ? m.lines != 0 : counts_lines<T>(m.action); };
    [[maybe_unused]] int32_t line_before = 0;
    if constexpr (St::tracks_columns && !P.echoed) {
        // The position of the token's own first byte (the access keeps that of the kept text
        // apart); a one-byte token's line and column after it are known from its byte.
        if (P.rule || P.one_byte_rule || m.action != end_of_buffer_action<T>) {
            st.mark_token_start();
            if constexpr (P.one_byte_rule) {
                if (*bp == '\n') [[unlikely]] {
                    st.column() = 1;
                    st.lineno() += lines() ? 1 : 0;
                } else {
                    st.advance_column(width_of<counts_code_points<St>()>(*bp));
                }
                return held;
            }
        }
        line_before = st.lineno();
    }
    if constexpr (P.plain) {
        if (lines()) {
            for (int32_t i = kept; i < st.leng(); ++i) {
                st.lineno() += st.text()[i] == '\n';
            }
        }
    } else if constexpr (!P.echoed && P.one_byte_rule) {
        st.lineno() += *bp == '\n' && lines() ? 1 : 0;
    } else if constexpr (!P.echoed && P.rule) {
        if (lines()) {
            // By blocks in a large set (without a walk table), whose tokens that hold newlines
            // are long ones, comments and the like; a small set's are short (27).
            if constexpr (dense_automaton<T>::has_walk_table) {
                st.lineno() += count_newlines(bp, length);
            } else {
                st.lineno() += count_newlines_by_blocks(bp, length);
            }
        }
    } else if constexpr (!P.echoed) {
        if (lines()) {
            st.lineno() +=
                length == 1 ? static_cast<int32_t>(*bp == '\n') : count_newlines(bp, length);
        }
    }
    if constexpr (St::tracks_columns && !P.echoed && !P.one_byte_rule) {
        // The column after the token: counted from its last newline when it holds one.
        if (P.rule || m.action != end_of_buffer_action<T>) {
            constexpr bool code_points = counts_code_points<St>();
            if (st.lineno() != line_before) {
                st.column() = column_after<code_points>(st.column(), bp, cp);
            } else {
                st.advance_column(width_of<code_points>(bp, cp));
            }
        }
    }
    return held;
}

// The set-up of a token scanned from state start with no kept text whose set-up was left undone
// (design comment in token_loop.hpp, 12 and 19): its lines are counted and the byte after it is
// in place. It is an echoed one-byte token, whose byte leads the start state, then 1, into a
// state that stops, or a word of 19, whose first byte leads into a word state: the word goes on
// up to the first byte that leads into a state that stops, and its accept list is that of the
// state its bytes lead the start state into.
template <table_set T, class St>
[[gnu::noinline]] void finish_deferred_token_at(St st, char *from, int start)
{
    const auto &a = automaton<T>();
    std::size_t state = a.next[static_cast<std::size_t>(start)][static_cast<unsigned char>(*from)];
    if (a.stops[state]) {
        finish_echoed_token_at<T>(st, from);
        return;
    }
    char *to = from + 1;
    for (std::size_t next; !a.stops[next = a.next[state][static_cast<unsigned char>(*to)]]; ++to) {
        state = next;
    }
    constexpr set_up_paths paths{.echoed = true};
    (void)set_up_token<paths, T>(st, {from, to, 0, T::yy_accept[state], a.first_action[state], 0,
                                      nullptr, nullptr, nullptr});
}

// The set-up of the one-byte echoed token at byte, from state 1 with no kept text, left undone
// when it was echoed (design comment in token_loop.hpp, 12): its newline is counted and the
// byte after it is in place.
template <table_set T, class St>
[[gnu::noinline]] void finish_echoed_token_at(St st, char *byte)
{
    const auto c = static_cast<unsigned char>(*byte);
    const int32_t lp = T::yy_accept[static_cast<std::size_t>(automaton<T>().next[1][c])];
    constexpr set_up_paths paths{.one_byte_rule = true, .echoed = true};
    (void)set_up_token<paths, T>(st, {byte, byte + 1, 0, lp, 0, 0, nullptr, nullptr, nullptr});
}

}  // namespace tablescan::detail

#endif
