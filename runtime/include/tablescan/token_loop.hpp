// The token loop, instantiated once per scanner over its table set and its actions.
//
// A scanner is a type with
//
//   using tables = ...;                       a table set (table_set.hpp)
//   static constexpr tablescan::runtime_variant variant = ...;
//   static std::optional<int> action(int rule);
//
// action runs the rule's action for rules 1 to num_rules with yytext, yyleng and yylineno set
// for the match; it returns nothing to go on with the next token, or a value for yylex to
// return. A scanner may also declare
//
//   static constexpr bool echoes(int rule);
//
// true for the rules whose action is exactly tablescan::echo(). The token loop then writes a run
// of consecutive one-byte tokens of such rules with one write; nothing can observe the
// difference, since those actions read nothing and the next match sets every variable again.
//
// A program defines its yylex as `return tablescan::lex<its_scanner>();` and, if its actions
// read bytes directly, uses tablescan::input<its_scanner>().
#ifndef TABLESCAN_TOKEN_LOOP_HPP
#define TABLESCAN_TOKEN_LOOP_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "internal.h"
#include "table_set.hpp"

namespace tablescan {

// The two points in which the runtimes of different programs differ, fixed when one is built.
struct runtime_variant {
    bool retry_interrupted_reads;  // a block read interrupted before any byte arrived is read again
    int input_end;                 // what input() returns at the end of input
};

inline constexpr runtime_variant interruption_is_fatal{false, -1};
inline constexpr runtime_variant interruption_is_retried{true, 0};

// clang-format off
template <class S>
concept scanner = table_set<typename S::tables> && requires(int rule) {
    { S::variant } -> std::convertible_to<runtime_variant>;
    { S::action(rule) } -> std::same_as<std::optional<int>>;
};
    // clang-format on

#if defined(__GLIBC__)
namespace detail {
// Buffering bits of a GNU C library stream's _flags (values fixed by that library's ABI; its
// public header no longer names them).
inline constexpr int glibc_unbuffered = 0x0002;
inline constexpr int glibc_line_buffered = 0x0200;
}  // namespace detail
#endif

// Writes bytes to a stream, as fwrite would, without the stream's lock (the scanner is
// single-threaded). With the GNU C library a write that fits the free room of a fully buffered
// stream is copied straight into its buffer. That is what putc itself does, inline, for one byte
// when _IO_write_ptr is below _IO_write_end, and what fwrite does for such a stream, so the
// bytes and their order against other streams stay the same. The copy is taken only when the
// stream is neither line-buffered nor unbuffered and the room, as a signed difference, holds the
// whole write: a line-buffered stream keeps _IO_write_end at the start of its buffer so that
// every write reaches the library's newline handling, and its room is then negative. Every
// other write goes through the library.
[[gnu::always_inline]] inline void write_bytes(const char *bytes, std::size_t count, FILE *stream)
{
#if defined(__GLIBC__)
    const std::ptrdiff_t room = stream->_IO_write_end - stream->_IO_write_ptr;
    const bool fully_buffered =
        (stream->_flags & (detail::glibc_unbuffered | detail::glibc_line_buffered)) == 0;
    if (fully_buffered && room > 0 && static_cast<std::size_t>(room) >= count) {
        std::memcpy(stream->_IO_write_ptr, bytes, count);
        stream->_IO_write_ptr += count;
        return;
    }
    (void)fwrite_unlocked(bytes, 1, count, stream);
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

namespace detail {

inline constexpr const char *token_too_large = "token too large, exceeds YYLMAX";
inline constexpr const char *no_action_found = "fatal scanner internal error--no action found";

// Recomputes the state and the state stack from yytext_ptr up to yy_c_buf_p, after a refill or
// at a real NUL. A 0 byte in that range is a real NUL and takes the NUL class.
template <table_set T>
int yy_get_previous_state()
{
    constexpr const auto &a = automaton_of<T>;
    int state = yy_start;
    int32_t *sp = yy_state_buf;
    *sp++ = state;
    for (const char *p = yytext_ptr; p < yy_c_buf_p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        state = byte != 0 ? a.next[static_cast<std::size_t>(state)][byte]
                          : a.nul_next[static_cast<std::size_t>(state)];
        *sp++ = state;
    }
    yy_state_ptr = sp;
    return state;
}

// The transition on the NUL class from state: 0 if it leads into the jam state, else the next
// state, which is pushed.
template <table_set T>
int yy_try_NUL_trans(int state)
{
    const int next = automaton_of<T>.nul_next[static_cast<std::size_t>(state)];
    if (next == T::jam_state) {
        return 0;
    }
    *yy_state_ptr++ = next;
    return next;
}

// The first byte at or after p that does not keep state S. The run never passes the sentinel,
// since the byte 0 leads from every ordinary state to the end-of-buffer state; block loads are
// made only where all 16 bytes lie inside the valid bytes and the sentinel. Most runs are short
// (the rest of a short word), so the byte at p is looked at before any block is loaded.
template <table_set T, std::size_t S>
inline const unsigned char *skip_run_of(const unsigned char *p)
{
    constexpr const auto &a = automaton_of<T>;
    if (a.next[S][*p] != S) {
        return p;
    }
#if defined(__SSE2__)
    constexpr auto ranges = a.run_bytes[S];
    const auto *const end =
        reinterpret_cast<const unsigned char *>(yy_current_buffer()->chars) + yy_n_chars + 2;
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i keeps = _mm_setzero_si128();
        for (std::size_t r = 0; r < static_cast<std::size_t>(ranges.count); ++r) {
            // byte - low <= width, unsigned: min(d, width) == d.
            const __m128i d = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(ranges.low[r])));
            const __m128i within = _mm_cmpeq_epi8(
                _mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(ranges.width[r]))), d);
            keeps = _mm_or_si128(keeps, within);
        }
        const auto leaving = ~static_cast<unsigned>(_mm_movemask_epi8(keeps)) & 0xFFFFu;
        if (leaving != 0) {
            return p + __builtin_ctz(leaving);
        }
        p += 16;
    }
#endif
    while (a.next[S][*p] == S) {
        ++p;
    }
    return p;
}

// skip_run_of for the state s, with that state's byte ranges known when it is compiled.
template <table_set T, std::size_t... S>
inline const unsigned char *skip_run(std::size_t s, const unsigned char *p,
                                     std::index_sequence<S...>)
{
    constexpr const auto &a = automaton_of<T>;
    const unsigned char *end = p;
    (void)((a.skips_runs[S] && s == S && ((end = skip_run_of<T, S>(p)), true)) || ...);
    return end;
}

// Goes on with a walk that has filled the state stack, from state at p, whose entry is the top
// of the stack, without pushing. A state entered here that accepts would make a token of more
// than the stack's length, far over YYLMAX, so the walk ends the process as setting up that
// token would; otherwise the fall-back starts from the top of the stack at p, exactly as if the
// stack had been longer. Returns the walk position for the fall-back.
template <table_set T>
[[gnu::noinline]] const unsigned char *walk_past_stack(std::size_t state, const unsigned char *p)
{
    constexpr const auto &a = automaton_of<T>;
    const unsigned char *const top = p;
    bool accepted_beyond = false;
    do {
        state = a.next[state][*p++];
        accepted_beyond = accepted_beyond || a.first_action[state] != 0;
    } while (!a.stops[state]);
    if (accepted_beyond) {
        yy_fatal_error(token_too_large);
    }
    return top;
}

// Walks from state over the bytes at cp until a state that carries the jam base, pushing every
// state entered; over a run that an accepting state keeps, the state is pushed once. The state
// stack holds YY_STATE_STACK_ENTRIES entries and is never written past (walk_past_stack).
// known_to_fit: the caller has established that the stack has room for every byte up to the
// second sentinel byte, so the walk needs no test of its own.
template <table_set T, bool known_to_fit>
[[gnu::always_inline]] inline void walk(int state, char *&cp, int32_t *&sp)
{
    constexpr const auto &a = automaton_of<T>;
    const auto *p = reinterpret_cast<const unsigned char *>(cp);
    int32_t *q = sp;
    [[maybe_unused]] int32_t *const stack_end = yy_state_buf + YY_STATE_STACK_ENTRIES;
    if constexpr (a.has_walk_table) {
        const auto *table = reinterpret_cast<const unsigned char *>(a.walk_table.data());
        std::uint32_t entry = static_cast<std::uint32_t>(state) * 512;
        for (;;) {
            do {
                if constexpr (!known_to_fit) {
                    if (q == stack_end) [[unlikely]] {
                        cp = const_cast<char *>(
                            reinterpret_cast<const char *>(walk_past_stack<T>(entry >> 9, p)));
                        sp = q;
                        return;
                    }
                }
                entry =
                    *reinterpret_cast<const std::uint16_t *>(table + 2 * std::size_t{*p++} + entry);
                *q++ = static_cast<int32_t>(entry >> 9);
            } while ((entry & 1) == 0);
            const std::size_t s = entry >> 9;
            if (!a.skips_runs[s]) {
                break;
            }
            p = skip_run<T>(s, p, std::make_index_sequence<a.states>{});
            entry = static_cast<std::uint32_t>(s) * 512;
        }
    } else {
        auto current = static_cast<std::size_t>(state);
        do {
            if constexpr (!known_to_fit) {
                if (q == stack_end) [[unlikely]] {
                    cp = const_cast<char *>(
                        reinterpret_cast<const char *>(walk_past_stack<T>(current, p)));
                    sp = q;
                    return;
                }
            }
            current = a.next[current][*p++];
            *q++ = static_cast<int32_t>(current);
        } while (!a.stops[current]);
    }
    cp = reinterpret_cast<char *>(const_cast<unsigned char *>(p));
    sp = q;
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

// clang-format off
template <class S>
concept declares_echo_rules = requires(int rule) {
    { S::echoes(rule) } -> std::convertible_to<bool>;
};
// clang-format on

// For each byte, whether it is a one-byte token of an echoing rule from start state 1, in which
// case it can join a run (1), and whether it then also counts a line (2).
template <scanner S>
consteval std::array<std::uint8_t, 256> echo_run_bytes()
{
    using T = typename S::tables;
    constexpr const auto &a = automaton_of<T>;
    std::array<std::uint8_t, 256> run{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const auto state = static_cast<std::size_t>(a.next[1][byte]);
        const int rule = a.first_action[state];
        if (a.one_byte_rule[state] && S::echoes(rule)) {
            const bool counts =
                byte == '\n' && T::yy_rule_can_match_eol[static_cast<std::size_t>(rule)] != 0;
            run[byte] = counts ? 2 : 1;
        }
    }
    return run;
}

template <scanner S>
inline constexpr std::array<std::uint8_t, 256> echo_runs = echo_run_bytes<S>();

// Writes the run of one-byte echoed tokens that starts at cp and leaves the scanner as the last
// of them would have: yytext, yyleng, yytext_ptr, the held byte and yylineno.
template <scanner S>
[[gnu::noinline]] void echo_run(char *cp)
{
    using T = typename S::tables;
    constexpr const auto &run = echo_runs<S>;
    auto *p = reinterpret_cast<unsigned char *>(cp);
    int32_t lines = 0;
    std::uint8_t kind;
    while ((kind = run[*p]) != 0) {
        lines += kind >> 1;
        ++p;
    }
    char *const end = reinterpret_cast<char *>(p);
    write_bytes(cp, static_cast<std::size_t>(end - cp), yyout);
    yylineno += lines;
    const auto last = static_cast<unsigned char>(end[-1]);
    yy_lp = T::yy_accept[static_cast<std::size_t>(automaton_of<T>.next[1][last])];
    yytext[0] = end[-1];
    yytext[1] = '\0';
    yyleng = 1;
    yy_prev_more_offset = 0;
    yytext_ptr = end - 1;
    yy_hold_char = *end;
    *end = '\0';
    yy_c_buf_p = end;
}

}  // namespace detail

// yy_echo, inlined for rule actions: one write of the token, kept text included, to yyout. The
// stream is used by this thread alone, so the writes skip its lock.
[[gnu::always_inline]] inline void echo()
{
    if (yyleng == 1) {
        (void)putc_unlocked(yytext[0], yyout);
    } else {
        write_bytes(yytext, static_cast<std::size_t>(yyleng), yyout);
    }
}

// The token loop. Invariants:
//  - Between scans the current buffer holds a 0 byte at yy_c_buf_p in place of yy_hold_char;
//    every scan and every byte-level service first puts the held byte back.
//  - yytext holds the kept text in its first yy_prev_more_offset bytes, then the match, then 0.
//  - The valid bytes of the current buffer are followed by two 0 bytes, the sentinel. A walk
//    that meets a 0 byte reads at most one byte more, so it never runs past the sentinel; the
//    end-of-buffer action then tells a real NUL from the sentinel by its position.
//  - yy_state_buf[0] is the state a scan started in, and each entry after it the state after
//    one more byte; the fall-back pops them to find the longest accepted prefix.
template <scanner S>
int lex()
{
    using T = typename S::tables;
    static_assert(verify_table_set<T>());
    constexpr int n = T::num_rules;
    constexpr int end_of_buffer_action = n + 1;
    constexpr const auto &a = automaton_of<T>;

    if (yy_init == 0) [[unlikely]] {
        yy_enter_scanner();
    }
    for (;;) {
        // Start a scan.
        char *cp = yy_c_buf_p;
        if (cp == nullptr) [[unlikely]] {
            // No current buffer: embedding code or an action deleted it.
            yy_enter_scanner();
            cp = yy_c_buf_p;
        }
        const char held = yy_hold_char;
        *cp = held;
        char *bp = cp;
        int state = yy_start;
        int action = 0;
        int32_t *sp = nullptr;
        const int first = a.next[static_cast<std::size_t>(state)][static_cast<unsigned char>(held)];
        if (a.one_byte_rule[static_cast<std::size_t>(first)]) [[likely]] {
            // The first byte leads straight into a state that stops the walk and accepts a rule:
            // a one-byte token, set up and dispatched without walk or fall-back.
            action = a.first_action[static_cast<std::size_t>(first)];
            const int32_t kept = yy_more_offset;
            if constexpr (detail::declares_echo_rules<S>) {
                // A run of two or more: a single token takes the ordinary path below.
                if (kept == 0 && state == 1 && S::echoes(action) &&
                    detail::echo_runs<S>[static_cast<unsigned char>(cp[1])] != 0) {
                    detail::echo_run<S>(cp);
                    continue;
                }
            }
            yy_lp = T::yy_accept[static_cast<std::size_t>(first)];
            if (kept >= YYLMAX - 1) [[unlikely]] {
                yy_fatal_error(detail::token_too_large);
            }
            const char byte = held;
            yytext[kept] = byte;
            yytext[kept + 1] = '\0';
            yy_hold_char = cp[1];
            cp[1] = '\0';
            yytext_ptr = cp;
            yyleng = kept + 1;
            yy_prev_more_offset = kept;
            yy_more_offset = 0;
            yy_c_buf_p = cp + 1;
            if (byte == '\n' && T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0) {
                ++yylineno;
            }
            if (const std::optional<int> result = S::action(action)) {
                return *result;
            }
            continue;
        } else {
            sp = yy_state_buf;
            if (sp == nullptr) [[unlikely]] {
                // Torn down by an action: set up afresh and scan again.
                yy_enter_scanner();
                continue;
            }
            *sp++ = state;
            *sp++ = first;
            ++cp;
            state = first;
            // From the start of a scan a walk fits the stack whenever the buffer's bytes do.
            if (yy_n_chars <= YY_STATE_STACK_ENTRIES - 3) [[likely]] {
                detail::walk<T, true>(state, cp, sp);
            } else {
            walk:
                detail::walk<T, false>(state, cp, sp);
            }

        fall_back:
            for (;;) {
                const int s = *--sp;
                action = a.first_action[static_cast<std::size_t>(s)];
                if (action != 0) {
                    yy_lp = T::yy_accept[static_cast<std::size_t>(s)];
                    break;
                }
                --cp;
            }
            yy_state_ptr = sp;
        }

        // Set up the token behind the kept text.
        {
            const int32_t kept = yy_more_offset;
            const std::ptrdiff_t length = cp - bp;
            if (length > YYLMAX - 1 - kept) [[unlikely]] {
                yy_fatal_error(detail::token_too_large);
            }
            // A short token is copied as one block of 16 bytes when the buffer has them: bytes
            // behind the token land in yytext past its terminator, where nothing reads them.
            const char *const valid_end = yy_current_buffer()->chars + yy_n_chars + 2;
            if (length < 16 && valid_end - bp >= 16 && kept <= YYLMAX - 16) [[likely]] {
                std::memcpy(yytext + kept, bp, 16);
                yytext[kept + length] = '\0';
            } else {
                detail::copy_token(yytext + kept, bp, length);
            }
            yy_hold_char = *cp;
            *cp = '\0';
            yytext_ptr = bp;
            yyleng = static_cast<int32_t>(length) + kept;
            yy_prev_more_offset = kept;
            yy_more_offset = 0;
            yy_c_buf_p = cp;

            if (action <= n) [[likely]] {
                // Count the newlines of the match itself; kept text was counted before.
                if (T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0) {
                    yylineno += length == 1 ? static_cast<int32_t>(*bp == '\n')
                                            : detail::count_newlines(bp, length);
                }
                if (const std::optional<int> result = S::action(action)) {
                    return *result;
                }
                continue;
            }
        }
        if (action != end_of_buffer_action) {
            yy_fatal_error(detail::no_action_found);
        }

        // The end-of-buffer action: the walk met a 0 byte, a real NUL or the sentinel.
        {
            const std::ptrdiff_t pending = cp - yytext_ptr - 1;
            *cp = yy_hold_char;
            yy_more_offset = yy_prev_more_offset;
            yyleng -= yy_more_offset;
            yy_buffer_state *const buffer = yy_current_buffer();
            if (buffer->status == BUF_NEW) {
                // Adopt a buffer made, flushed or restarted since the last scan, with yyin.
                yy_n_chars = buffer->length;
                buffer->source = yyin;
                buffer->status = BUF_NORMAL;
            }
            if (yy_c_buf_p <= buffer->chars + yy_n_chars) {
                // A real NUL: scan on past it with the NUL class, or match what precedes it.
                yy_c_buf_p = yytext_ptr + pending;
                state = detail::yy_get_previous_state<T>();
                const int next = detail::yy_try_NUL_trans<T>(state);
                sp = yy_state_ptr;
                bp = yytext_ptr;
                if (next != 0) {
                    cp = ++yy_c_buf_p;
                    state = next;
                    goto walk;
                }
                cp = yy_c_buf_p;
                goto fall_back;
            }
            switch (yy_get_next_buffer(S::variant.retry_interrupted_reads)) {
            case REFILL_CONTINUE:
                yy_c_buf_p = yytext_ptr + pending;
                state = detail::yy_get_previous_state<T>();
                cp = yy_c_buf_p;
                bp = yytext_ptr;
                sp = yy_state_ptr;
                goto walk;
            case REFILL_LAST_MATCH:
                yy_c_buf_p = yy_current_buffer()->chars + yy_n_chars;
                state = detail::yy_get_previous_state<T>();
                cp = yy_c_buf_p;
                bp = yytext_ptr;
                sp = yy_state_ptr;
                goto fall_back;
            default:
                break;
            }
        }

        // The end of input.
        yy_did_buffer_switch_on_eof = 0;
        if (yywrap() != 0) {
            yy_c_buf_p = yytext_ptr;
            if (n + 2 + (yy_start - 1) / 2 != n + 2) {
                yy_fatal_error(detail::no_action_found);
            }
            return 0;
        }
        if (!yy_did_buffer_switch_on_eof) {
            yyrestart(yyin);
        }
    }
}

// Takes the next byte of the input directly, past the automaton; for rule actions. Returns it
// as 0 to 255 (a NUL as 0), or the variant's end value at the end of input.
template <scanner S>
int input()
{
    if (yy_c_buf_p == nullptr || yy_state_buf == nullptr) [[unlikely]] {
        yy_enter_scanner();
    }
    for (;;) {
        char *cp = yy_c_buf_p;
        *cp = yy_hold_char;
        if (*cp == '\0' && cp >= yy_current_buffer()->chars + yy_n_chars) {
            // The first sentinel byte: more input is needed.
            const std::ptrdiff_t offset = cp - yytext_ptr;
            ++yy_c_buf_p;
            const int32_t outcome = yy_get_next_buffer(S::variant.retry_interrupted_reads);
            if (outcome == REFILL_CONTINUE) {
                yy_c_buf_p = yytext_ptr + offset;
            } else {
                if (outcome == REFILL_LAST_MATCH) {
                    yyrestart(yyin);
                } else if (yy_c_buf_p == cp + 1) {
                    // A buffer that is not refillable is left unchanged: the scan position goes
                    // back onto its sentinel, so that no later scan starts past it.
                    yy_c_buf_p = cp;
                }
                if (yywrap() != 0) {
                    return S::variant.input_end;
                }
                if (!yy_did_buffer_switch_on_eof) {
                    yyrestart(yyin);
                }
                continue;
            }
        }
        cp = yy_c_buf_p;
        const int c = static_cast<unsigned char>(*cp);
        *cp = '\0';
        yy_hold_char = *++yy_c_buf_p;
        if (c == '\n') {
            ++yylineno;
        }
        return c;
    }
}

}  // namespace tablescan

#endif
