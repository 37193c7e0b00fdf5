// The token loop, instantiated once per scanner over its table set and its actions.
//
// A program defines its yylex as `return tablescan::lex<its_scanner>();` (scanner_definition.hpp
// says what a scanner declares) and, if its actions read bytes directly, uses
// tablescan::input<its_scanner>(). lex is the fast loop below, or the reference loop
// (reference_loop.hpp) in a build with TABLESCAN_REFERENCE_LOOP defined; fast_loop and
// reference_loop can also be called by name, as the differential tests do.
#ifndef TABLESCAN_TOKEN_LOOP_HPP
#define TABLESCAN_TOKEN_LOOP_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "character_input.hpp"
#include "dense_automaton.hpp"
#include "echo_runs.hpp"
#include "end_of_input.hpp"
#include "internal.h"
#include "output.hpp"
#include "reference_loop.hpp"
#include "scanner_definition.hpp"
#include "table_set.hpp"
#include "walk.hpp"

namespace tablescan {

// How the token loop works.
//
// The plain algorithm (reference_loop.hpp). A scan starts at yy_c_buf_p, where the byte that
// the last token's terminator displaced (yy_hold_char) is put back, in state yy_start, which is
// pushed on the state stack. The walk takes each byte's class (yy_ec), makes the transition step
// on the compressed tables (owner check in yy_chk, default chain in yy_def, meta classes on
// template states) and pushes the new state, until it enters a state that carries the jam base.
// The fall-back pops states, moving back one byte for each that accepts nothing, until one
// accepts; the first action of its list is the match's. The token is copied into yytext behind
// any kept text and terminated in the buffer, its newlines are counted if its rule can match
// one, and its action runs. A 0 byte leads from every state to the end-of-buffer state, whose
// action tells a real NUL (inside the valid bytes: the walk goes on with the NUL class) from the
// sentinel after them (refill, then the walk goes on, or the pending bytes are matched, or the
// input has ended); either way the state is recomputed from the token's start.
//
// Invariants of both loops:
//  - Between scans the current buffer holds a 0 byte at yy_c_buf_p in place of yy_hold_char;
//    every scan and every byte-level service first puts the held byte back.
//  - yytext holds the kept text in its first yy_prev_more_offset bytes, then the match, then 0.
//  - The valid bytes of the current buffer are followed by two 0 bytes, the sentinel. A walk
//    that meets a 0 byte reads at most one byte more, so it never runs past the sentinel.
//  - The state stack is never written past its end: a walk that fills it goes on without
//    pushing, and any state it then enters that accepts ends the process (the token would be
//    far over YYLMAX); otherwise the fall-back starts from the stack's top.
//
// The speed-ups of this loop, each exact for the reason given:
//  1. A dense automaton (dense_automaton.hpp): next[state][byte] and nul_next[state] hold the
//     transition step's result for every state and byte, so a byte costs one load. Invariant:
//     next[s][b] is transition(s, yy_ec[b]) and nul_next[s] is transition(s, NUL class), by
//     construction.
//  2. The walk table (walk_entry), for sets expanded when compiled: each entry holds the next
//     state's row offset, so the chain of dependent loads has no multiplication, and a leave bit
//     that is set exactly when the next state stops the walk or starts a skip (3). The inner
//     loop thus leaves at every point where the plain walk would stop.
//  3. Skipped runs: in a state that accepts and that a run of bytes keeps, the walk steps over
//     the run (with SSE2, 16 bytes a step) and pushes the state once, not once per byte. The
//     stack then holds one entry per byte walked except that one entry stands for each such
//     run. The fall-back still ends where the plain one does: it stops at the first accepting
//     entry from the top, so it never pops into a run; the entries above the run are one per
//     byte, so the walk position moves back exactly as before.
//  4. One-byte tokens: when the scan's first byte leads into a state that stops the walk and
//     accepts a rule, the plain walk would push that state, stop, pop it and accept it at once;
//     the token is set up and dispatched without the stack.
//  5. Echo runs (echo_runs.hpp): a run of one-byte tokens of rules declared as echo_token, from
//     start state 1 with no kept text, is written with one write, and the variables are left as
//     the last of those tokens leaves them (its newlines counted if its rule counts lines).
//     Those actions read nothing and write only their token, so the bytes on yyout and every
//     variable the next action sees are the same.
//  6. A walk from the start of a scan in a buffer whose valid bytes fit the stack cannot reach
//     its end, and drops the test.
//  7. Short tokens are copied into yytext as one 16-byte block when the buffer has those bytes;
//     what lands behind the terminator is never read.
//  8. Writes go straight into a fully buffered glibc stream's buffer (output.hpp).
//  9. yy_state_ptr is not kept up to date after the fall-back: nothing reads it before the next
//     recomputation sets it.

namespace detail {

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

// The end-of-buffer action's number.
template <table_set T>
inline constexpr int end_of_buffer_action = T::num_rules + 1;

// The end-of-buffer match of a walk that has read pending bytes of an unfinished token behind
// kept bytes of kept text, more than the token text holds. The token the walk ends with is at
// least its longest accepted prefix so far, so the process ends now if that prefix is over the
// limit; otherwise the walk goes on after the refill and the token's own set-up decides, so
// that where a read ended never does. The state stack at sp holds the end-of-buffer state; each
// state below it that accepts nothing stands for one byte, since the walk pushes one state per
// byte except over runs of an accepting state. The walk's bytes are recomputed onto the stack
// after the refill, so a walk too long for it ends the process too.
template <table_set T>
[[gnu::noinline]] void check_unfinished_token(const int32_t *sp, std::ptrdiff_t pending,
                                              int32_t kept)
{
    const auto &a = automaton<T>();
    if (pending > YY_STATE_STACK_ENTRIES - 3) {
        yy_fatal_error(token_too_large);
    }
    std::ptrdiff_t accepted = pending;
    for (const int32_t *state = sp - 1; state > yy_state_buf; --state, --accepted) {
        if (a.first_action[static_cast<std::size_t>(*state)] != 0) {
            break;
        }
    }
    if (accepted > YYLMAX - 1 - kept) {
        yy_fatal_error(token_too_large);
    }
}

// A match longer than the token text holds behind kept bytes. Only an end-of-buffer match may
// be: its final 0 byte is not text of the token, and check_unfinished_token decides whether the
// token can still fit. Returns how many bytes to copy; nothing reads them before the next match.
template <table_set T>
[[gnu::noinline]] std::ptrdiff_t text_of_long_match(const int32_t *sp, std::ptrdiff_t length,
                                                    int32_t kept, int action)
{
    if (action != end_of_buffer_action<T>) {
        yy_fatal_error(token_too_large);
    }
    if (length - 1 > YYLMAX - 1 - kept) {
        check_unfinished_token<T>(sp, length - 1, kept);
    }
    return YYLMAX - 1 - kept;
}

// The token set-up of every match: copies the bytes from bp to cp behind the kept text into
// yytext, terminates the token in the buffer and counts its newlines if its action is a rule
// whose text can hold one. accepting is the state whose accept list gave the action.
// one_byte_rule: the caller knows the match is one byte long and its action a rule.
template <table_set T, bool one_byte_rule>
[[gnu::always_inline]] inline void set_up_token(char *bp, char *cp, int accepting, int action,
                                                const int32_t *sp = nullptr)
{
    const int32_t kept = yy_more_offset;
    const std::ptrdiff_t length = one_byte_rule ? 1 : cp - bp;
    std::ptrdiff_t text_length = length;
    if (length > YYLMAX - 1 - kept) [[unlikely]] {
        if constexpr (one_byte_rule) {
            yy_fatal_error(token_too_large);
        } else {
            text_length = text_of_long_match<T>(sp, length, kept, action);
        }
    }
    if (one_byte_rule) {
        yytext[kept] = *bp;
        yytext[kept + 1] = '\0';
    } else if (const char *const valid_end = yy_current_buffer()->chars + yy_n_chars + 2;
               length < 16 && valid_end - bp >= 16 && kept <= YYLMAX - 16) [[likely]] {
        std::memcpy(yytext + kept, bp, 16);
        yytext[kept + length] = '\0';
    } else {
        copy_token(yytext + kept, bp, text_length);
    }
    yy_lp = T::yy_accept[static_cast<std::size_t>(accepting)];
    yy_hold_char = *cp;
    *cp = '\0';
    yytext_ptr = bp;
    yyleng = static_cast<int32_t>(length) + kept;
    yy_prev_more_offset = kept;
    yy_more_offset = 0;
    yy_c_buf_p = cp;
    const auto counts_lines = [action] {
        return T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0;
    };
    if constexpr (one_byte_rule) {
        yylineno += *bp == '\n' && counts_lines() ? 1 : 0;
    } else if (action <= T::num_rules && counts_lines()) {
        yylineno += length == 1 ? static_cast<int32_t>(*bp == '\n') : count_newlines(bp, length);
    }
}

// Pops states until one accepts, moving the walk position back one byte for each that does
// not; returns the accepting state.
template <table_set T>
[[gnu::always_inline]] inline int fall_back(char *&cp, int32_t *&sp)
{
    const auto &a = automaton<T>();
    for (;;) {
        const int s = *--sp;
        if (a.first_action[static_cast<std::size_t>(s)] != 0) {
            return s;
        }
        --cp;
    }
}

// How a token goes on after its walk met a 0 byte.
struct resumption {
    enum kind { walk_on, fall_back, end_of_input } how;
    int state;    // walk_on: the state to walk on from
    char *bp;     // the token's start
    char *cp;     // the walk position
    int32_t *sp;  // the top of the state stack
};

// Recomputes the state from the token's start up to at, where the token goes on, after a refill
// or at a real NUL.
template <table_set T>
resumption resume_at(char *at, resumption::kind how)
{
    yy_c_buf_p = at;
    const int state = yy_get_previous_state<T>();
    return {how, state, yytext_ptr, yy_c_buf_p, yy_state_ptr};
}

// The end-of-buffer action, its match set up: the walk met a 0 byte just before cp. Undoes
// that set-up and tells how the token goes on: past a real NUL with the NUL class, or up to it;
// after a refill; over the pending bytes that the end of input leaves; or not at all.
template <scanner S>
[[gnu::noinline]] resumption end_of_buffer(char *cp)
{
    using T = typename S::tables;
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
        resumption r = resume_at<T>(yytext_ptr + pending, resumption::walk_on);
        const int next = yy_try_NUL_trans<T>(r.state);
        r.sp = yy_state_ptr;
        if (next != 0) {
            r.cp = ++yy_c_buf_p;
            r.state = next;
        } else {
            r.how = resumption::fall_back;
        }
        return r;
    }
    switch (yy_get_next_buffer(S::variant.retry_interrupted_reads)) {
    case REFILL_CONTINUE:
        return resume_at<T>(yytext_ptr + pending, resumption::walk_on);
    case REFILL_LAST_MATCH:
        return resume_at<T>(yy_current_buffer()->chars + yy_n_chars, resumption::fall_back);
    default:
        return {resumption::end_of_input, 0, nullptr, nullptr, nullptr};
    }
}

// The action numbers beyond the rules.
template <table_set T>
int end_of_file_action()
{
    return T::num_rules + 2 + (yy_start - 1) / 2;
}

// Matches a token whose first byte, at bp, led from the start state into state first: walks,
// falls back and sets the token up, going on through the end-of-buffer action at each 0 byte.
// Returns the action: a rule, an end-of-file action, or 0 when the input ended and scanning
// goes on.
template <scanner S>
[[gnu::always_inline]] inline int match(char *bp, int start, int first)
{
    using T = typename S::tables;
    char *cp = bp + 1;
    int32_t *sp = yy_state_buf;
    *sp++ = start;
    *sp++ = first;
    if (yy_n_chars <= YY_STATE_STACK_ENTRIES - 3) [[likely]] {
        walk<T, true>(first, cp, sp);
    } else {
        walk<T, false>(first, cp, sp);
    }
    for (;;) {
        const int accepting = fall_back<T>(cp, sp);
        const int action = automaton<T>().first_action[static_cast<std::size_t>(accepting)];
        set_up_token<T, false>(bp, cp, accepting, action, sp);
        if (action != end_of_buffer_action<T>) [[likely]] {
            return action;
        }
        const resumption r = end_of_buffer<S>(cp);
        if (r.how == resumption::end_of_input) {
            if (!scanning_is_over(switch_flag::cleared_first)) {
                return 0;
            }
            yy_c_buf_p = yytext_ptr;
            return end_of_file_action<T>();
        }
        bp = r.bp;
        cp = r.cp;
        sp = r.sp;
        if (r.how == resumption::walk_on) {
            walk<T, false>(r.state, cp, sp);
        }
    }
}

}  // namespace detail

// The fast token loop.
template <scanner S>
int fast_loop()
{
    using T = typename S::tables;
    static_assert(verify_table_set<T>());
    static_assert(detail::rules_match_tables<S>(), "one action per rule of the table set");
    prepare_automaton<T>();
    const auto &a = automaton<T>();

    if (yy_init == 0) [[unlikely]] {
        yy_enter_scanner();
    }
    for (;;) {
        // Start a scan.
        char *bp = yy_c_buf_p;
        if (bp == nullptr) [[unlikely]] {
            // No current buffer: embedding code or an action deleted it.
            yy_enter_scanner();
            bp = yy_c_buf_p;
        }
        const char held = yy_hold_char;
        *bp = held;
        const int start = yy_start;
        const int first = a.next[static_cast<std::size_t>(start)][static_cast<unsigned char>(held)];
        int action = 0;
        if (a.one_byte_rule[static_cast<std::size_t>(first)]) [[likely]] {
            action = a.first_action[static_cast<std::size_t>(first)];
            if constexpr (detail::declares_echo_rules<S>) {
                // A run of two or more: a single token takes the ordinary path. echo_runs tells
                // for each byte whether it is such a token from state 1.
                constexpr const auto &run = detail::echo_runs<S>;
                if (yy_more_offset == 0 && start == 1 &&
                    run[static_cast<unsigned char>(held)] != 0 &&
                    run[static_cast<unsigned char>(bp[1])] != 0) {
                    detail::echo_run<S>(bp);
                    continue;
                }
            }
            detail::set_up_token<T, true>(bp, bp + 1, first, action);
        } else if (yy_state_buf == nullptr) [[unlikely]] {
            // Torn down by an action: set up afresh and scan again.
            yy_enter_scanner();
            continue;
        } else {
            action = detail::match<S>(bp, start, first);
            if (action == 0 || action > T::num_rules) [[unlikely]] {
                if (action == 0) {
                    continue;  // the input ended, and scanning goes on
                }
                if (action == T::num_rules + 2) {
                    return 0;  // the end-of-file action of start condition 0
                }
                yy_fatal_error(detail::no_action_found);
            }
        }
        if (const std::optional<int> result = detail::dispatch<S>(action)) {
            return *result;
        }
    }
}

template <scanner S>
int lex()
{
#if defined(TABLESCAN_REFERENCE_LOOP)
    return reference_loop<S>();
#else
    return fast_loop<S>();
#endif
}

}  // namespace tablescan

#endif
