// The reference token loop: the plain algorithm, step by step, with none of the speed-ups of the
// token loop in token_loop.hpp. Every byte is stepped through the compressed tables and pushed,
// the fall-back pops one entry per byte, and every echo is one fwrite of the token. It is what
// the fast loop is checked against (the differential tests run both over the same bytes), and
// what yylex runs in a build with TABLESCAN_REFERENCE_LOOP defined.
#ifndef TABLESCAN_REFERENCE_LOOP_HPP
#define TABLESCAN_REFERENCE_LOOP_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "end_of_input.hpp"
#include "internal.h"
#include "scanner_definition.hpp"
#include "table_set.hpp"

namespace tablescan {

namespace reference {

inline constexpr const char *token_too_large = "token too large, exceeds YYLMAX";

// The class the walk takes for a byte: a 0 byte has class 0, the sentinel's.
template <table_set T>
int class_of(char byte)
{
    return T::yy_ec[static_cast<unsigned char>(byte)];
}

template <table_set T>
bool accepts(int state)
{
    const int lp = T::yy_accept[static_cast<std::size_t>(state)];
    return lp != 0 && lp < T::yy_accept[static_cast<std::size_t>(state) + 1];
}

// Recomputes the state and the state stack from yytext_ptr up to yy_c_buf_p; a 0 byte there is
// a real NUL and takes the NUL class.
template <table_set T>
int previous_state()
{
    int state = yy_start;
    yy_state_ptr = yy_state_buf;
    *yy_state_ptr++ = state;
    for (const char *p = yytext_ptr; p < yy_c_buf_p; ++p) {
        state = transition<T>(state, *p != '\0' ? class_of<T>(*p) : T::nul_class);
        *yy_state_ptr++ = state;
    }
    return state;
}

// The step on the NUL class: 0 when it leads into the jam state, else the state, pushed.
template <table_set T>
int try_nul_transition(int state)
{
    const int next = transition<T>(state, T::nul_class);
    if (next == T::jam_state) {
        return 0;
    }
    *yy_state_ptr++ = next;
    return next;
}

// Walks from state at cp, pushing the state after every byte, until a state carrying the jam
// base. Past the end of the state stack it goes on without pushing: a state it enters there
// that accepts a rule would make a token far over YYLMAX, which ends the process; otherwise the
// walk position goes back to where the stack ended, so that the fall-back starts from its top.
// A 0 byte past the stack is decided as the end-of-buffer action would after a longer stack: a
// real NUL is crossed with the NUL class, and the end of the input ends the walk.
template <table_set T>
void walk(int state, char *&cp, int32_t *&sp)
{
    constexpr int end_of_buffer_action = T::num_rules + 1;
    int32_t *const stack_end = yy_state_buf + YY_STATE_STACK_ENTRIES;
    char *stack_ended_at = nullptr;
    bool accepted_past_stack = false;
    do {
        int next = transition<T>(state, class_of<T>(*cp));
        if (sp < stack_end) {
            *sp++ = next;
        } else {
            stack_ended_at = stack_ended_at != nullptr ? stack_ended_at : cp;
            if (*cp == '\0' && accepts<T>(next) &&
                T::yy_acclist[static_cast<std::size_t>(
                    T::yy_accept[static_cast<std::size_t>(next)])] == end_of_buffer_action) {
                if (accepted_past_stack ||
                    detail::zero_byte_past_stack(cp) == detail::zero_past_stack::end_of_input) {
                    break;
                }
                next = transition<T>(state, T::nul_class);
            }
            accepted_past_stack = accepted_past_stack || accepts<T>(next);
        }
        state = next;
        ++cp;
    } while (T::yy_base[static_cast<std::size_t>(state)] != T::jam_base);
    if (accepted_past_stack) {
        yy_fatal_error(token_too_large);
    }
    if (stack_ended_at != nullptr) {
        cp = stack_ended_at;
    }
}

// Pops states until one accepts, moving the walk position back one byte for each one that does
// not; returns the first action of its list and leaves yy_lp at that list.
template <table_set T>
int fall_back(char *&cp, int32_t *&sp)
{
    for (;;) {
        const int s = *--sp;
        yy_lp = T::yy_accept[static_cast<std::size_t>(s)];
        if (accepts<T>(s)) {
            yy_state_ptr = sp;
            return T::yy_acclist[static_cast<std::size_t>(yy_lp)];
        }
        --cp;
    }
}

// The end-of-buffer match of an unfinished token longer than the token text holds: its pending
// bytes, the 0 byte excluded, follow the kept text. Entry i of the state stack is the state after
// i of them, so the highest accepting entry gives the longest accepted prefix; the token ends at
// least that long, so the process ends now if that prefix is over the limit. The end-of-buffer
// state was pushed after the pending bytes, so recomputing them (one entry each after the start
// state, and one more at a real NUL) fits the stack.
template <table_set T>
void check_unfinished_token(int32_t pending)
{
    int32_t accepted = pending;
    while (accepted > 0 && !accepts<T>(yy_state_buf[accepted])) {
        --accepted;
    }
    if (accepted + yy_more_offset > YYLMAX - 1) {
        yy_fatal_error(token_too_large);
    }
}

// Copies the match from bp to cp behind the kept text and counts its lines. The 0 byte that
// ends an end-of-buffer match is not text of the token.
template <table_set T>
void set_up_token(char *bp, char *cp, int action)
{
    constexpr int end_of_buffer_action = T::num_rules + 1;
    yytext_ptr = bp;
    yyleng = static_cast<int32_t>(cp - bp);
    yy_hold_char = *cp;
    *cp = '\0';
    int32_t text_length = action == end_of_buffer_action ? yyleng - 1 : yyleng;
    if (text_length + yy_more_offset > YYLMAX - 1) {
        if (action != end_of_buffer_action) {
            yy_fatal_error(token_too_large);
        }
        check_unfinished_token<T>(text_length);
        text_length = YYLMAX - 1 - yy_more_offset;  // nothing reads it before the next match
    }
    yy_strncpy(yytext + yy_more_offset, yytext_ptr, text_length);
    yytext[yy_more_offset + text_length] = '\0';
    yyleng += yy_more_offset;
    yy_prev_more_offset = yy_more_offset;
    yy_more_offset = 0;
    yy_c_buf_p = cp;
    if (action <= T::num_rules && T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0) {
        for (int32_t i = yy_prev_more_offset; i < yyleng; ++i) {
            yylineno += yytext[i] == '\n';
        }
    }
}

// Runs rule's action; a rule declared as echo_token writes the token with one fwrite.
template <scanner S>
std::optional<int> run_action(int rule)
{
    if (detail::echoes<S>(rule)) {
        (void)std::fwrite(yytext, static_cast<std::size_t>(yyleng), 1, yyout);
        return std::nullopt;
    }
    return detail::dispatch<S>(rule);
}

}  // namespace reference

// The plain token loop; see the design comment in token_loop.hpp.
template <scanner S>
int reference_loop()
{
    using T = typename S::tables;
    static_assert(verify_table_set<T>());
    static_assert(detail::rules_match_tables<S>(), "one action per rule of the table set");
    static_assert(detail::warn_of_ignored_echoes<S>());

    if (yy_init == 0) {
        yy_enter_scanner();
    }
    for (;;) {
        // 1. Start a scan.
        if (yy_c_buf_p == nullptr) {
            yy_enter_scanner();
        }
        if (yy_state_buf == nullptr) {
            yy_enter_scanner();
            continue;
        }
        char *cp = yy_c_buf_p;
        *cp = yy_hold_char;
        char *bp = cp;
        int32_t *sp = yy_state_buf;
        int state = yy_start;
        *sp++ = state;
        bool walks = true;
        for (;;) {
            // 2. Walk; 3. fall back; 4. set up the token, 5. counting its lines.
            if (walks) {
                reference::walk<T>(state, cp, sp);
            }
            const int action = reference::fall_back<T>(cp, sp);
            reference::set_up_token<T>(bp, cp, action);
            // 6. Dispatch.
            if (action <= T::num_rules) {
                if (const std::optional<int> result = reference::run_action<S>(action)) {
                    return *result;
                }
                break;
            }
            // The end-of-buffer action, the only other action an accept list holds (the table
            // set's check asserts it): the walk met a 0 byte at cp - 1.
            const std::ptrdiff_t pending = cp - yytext_ptr - 1;
            *cp = yy_hold_char;
            yy_more_offset = yy_prev_more_offset;
            yyleng -= yy_more_offset;
            yy_buffer_state *const buffer = yy_current_buffer();
            if (buffer->status == BUF_NEW) {
                yy_n_chars = buffer->length;
                buffer->source = yyin;
                buffer->status = BUF_NORMAL;
            }
            if (yy_c_buf_p <= buffer->chars + yy_n_chars) {
                // A real NUL.
                yy_c_buf_p = yytext_ptr + pending;
                state = reference::previous_state<T>();
                const int next = reference::try_nul_transition<T>(state);
                bp = yytext_ptr;
                sp = yy_state_ptr;
                walks = next != 0;
                if (walks) {
                    cp = ++yy_c_buf_p;
                    state = next;
                } else {
                    cp = yy_c_buf_p;
                }
                continue;
            }
            const int32_t outcome = yy_get_next_buffer(S::variant.retry_interrupted_reads);
            if (outcome == REFILL_CONTINUE || outcome == REFILL_LAST_MATCH) {
                yy_c_buf_p = outcome == REFILL_CONTINUE ? yytext_ptr + pending
                                                        : yy_current_buffer()->chars + yy_n_chars;
                state = reference::previous_state<T>();
                cp = yy_c_buf_p;
                bp = yytext_ptr;
                sp = yy_state_ptr;
                walks = outcome == REFILL_CONTINUE;
                continue;
            }
            // The end of input.
            if (detail::scanning_is_over(detail::switch_flag::cleared_first)) {
                yy_c_buf_p = yytext_ptr;
                if ((yy_start - 1) / 2 != 0) {
                    yy_fatal_error(detail::no_action_found);
                }
                return 0;
            }
            break;
        }
    }
}

}  // namespace tablescan

#endif
