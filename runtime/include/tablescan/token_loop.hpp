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
// return. A program defines its yylex as `return tablescan::lex<its_scanner>();` and, if its
// actions read bytes directly, uses tablescan::input<its_scanner>().
#ifndef TABLESCAN_TOKEN_LOOP_HPP
#define TABLESCAN_TOKEN_LOOP_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "internal.h"
#include "table_set.hpp"

namespace tablescan {

// The two points in which the runtimes of different programs differ, fixed when one is built.
struct runtime_variant {
    bool retry_interrupted_reads; // a block read interrupted before any byte arrived is read again
    int input_end;                // what input() returns at the end of input
};

inline constexpr runtime_variant interruption_is_fatal{false, -1};
inline constexpr runtime_variant interruption_is_retried{true, 0};

template <class S>
concept scanner = table_set<typename S::tables> && requires(int rule) {
    { S::variant } -> std::convertible_to<runtime_variant>;
    { S::action(rule) } -> std::same_as<std::optional<int>>;
};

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

// Walks from state over the bytes at cp until a state that carries the jam base, pushing every
// state entered. The state stack holds YY_STATE_STACK_ENTRIES entries and is never written past:
// a walk that would need more goes on without pushing and remembers whether it entered an
// accepting state there. Such a state would make a token of more than the stack's length, far
// over YYLMAX, so the walk then ends the process as setting up that token would; otherwise the
// fall-back resumes at the last byte the stack covers, exactly as if the stack had been longer.
template <table_set T>
[[gnu::always_inline]] inline int walk(int state, char *&cp, int32_t *&sp)
{
    constexpr const auto &a = automaton_of<T>;
    const auto *p = reinterpret_cast<const unsigned char *>(cp);
    int32_t *q = sp;
    int32_t *const stack_end = yy_state_buf + YY_STATE_STACK_ENTRIES;
    // A walk consumes at most the bytes up to the second sentinel byte.
    const char *const bytes_end = yy_current_buffer()->chars + yy_n_chars + 2;
    if (stack_end - q >= bytes_end - cp) [[likely]] {
        do {
            state = a.next[static_cast<std::size_t>(state)][*p++];
            *q++ = state;
        } while (!a.stops[static_cast<std::size_t>(state)]);
    } else {
        for (;;) {
            if (q == stack_end) {
                bool accepted_beyond = false;
                do {
                    state = a.next[static_cast<std::size_t>(state)][*p++];
                    accepted_beyond = accepted_beyond || a.first_action[static_cast<std::size_t>(state)] != 0;
                } while (!a.stops[static_cast<std::size_t>(state)]);
                if (accepted_beyond) {
                    yy_fatal_error(token_too_large);
                }
                // The fall-back pops the top of the stack at the walk position it covers.
                p = reinterpret_cast<const unsigned char *>(cp) + (stack_end - sp);
                break;
            }
            state = a.next[static_cast<std::size_t>(state)][*p++];
            *q++ = state;
            if (a.stops[static_cast<std::size_t>(state)]) {
                break;
            }
        }
    }
    cp = reinterpret_cast<char *>(const_cast<unsigned char *>(p));
    sp = q;
    return state;
}

[[gnu::noinline]] inline void count_lines(int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        yylineno += yytext[i] == '\n';
    }
}

}  // namespace detail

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

    for (;;) {
        if (!yy_init || !yy_current_buffer()) [[unlikely]] {
            yy_enter_scanner();
        }
        // Start a scan.
        char *cp = yy_c_buf_p;
        *cp = yy_hold_char;
        char *bp = cp;
        int32_t *sp = yy_state_buf;
        int state = yy_start;
        *sp++ = state;
        int action = 0;

    walk:
        state = detail::walk<T>(state, cp, sp);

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

        // Set up the token behind the kept text.
        {
            yytext_ptr = bp;
            const std::ptrdiff_t length = cp - bp;
            yy_hold_char = *cp;
            *cp = '\0';
            if (length > YYLMAX - 1 - yy_more_offset) [[unlikely]] {
                yy_fatal_error(detail::token_too_large);
            }
            std::memcpy(yytext + yy_more_offset, bp, static_cast<std::size_t>(length) + 1);
            yyleng = static_cast<int32_t>(length) + yy_more_offset;
            yy_prev_more_offset = yy_more_offset;
            yy_more_offset = 0;
            yy_c_buf_p = cp;
        }

        if (action <= n) [[likely]] {
            if (T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0) {
                if (yyleng - yy_prev_more_offset == 1) {
                    yylineno += yytext[yy_prev_more_offset] == '\n';
                } else {
                    detail::count_lines(yy_prev_more_offset, yyleng);
                }
            }
            if (const std::optional<int> result = S::action(action)) {
                return *result;
            }
            continue;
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
    if (!yy_init || !yy_current_buffer()) [[unlikely]] {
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
