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
#include "give_back.hpp"
#include "internal.h"
#include "line_start.hpp"
#include "scanner_definition.hpp"
#include "state_access.hpp"
#include "table_set.hpp"
#include "token_set_up.hpp"

namespace tablescan {

namespace reference {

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
template <table_set T, class St>
int previous_state(St st)
{
    int state = detail::resumed_start_state<T>(st);
    st.state_ptr() = st.state_buf();
    *st.state_ptr()++ = state;
    for (const char *p = st.text_ptr(); p < st.c_buf_p(); ++p) {
        state = transition<T>(state, *p != '\0' ? class_of<T>(*p) : T::nul_class);
        *st.state_ptr()++ = state;
    }
    return state;
}

// The step on the NUL class: 0 when it leads into the jam state, else the state, pushed.
template <table_set T, class St>
int try_nul_transition(St st, int state)
{
    const int next = transition<T>(state, T::nul_class);
    if (next == T::jam_state) {
        return 0;
    }
    *st.state_ptr()++ = next;
    return next;
}

// Walks from state at cp, pushing the state after every byte, until a state carrying the jam
// base. Past the end of the state stack it goes on without pushing: a state it enters there
// that accepts a rule would make a token far over YYLMAX, which ends the process; otherwise the
// walk position goes back to where the stack ended, so that the fall-back starts from its top.
// A 0 byte past the stack is decided as the end-of-buffer action would after a longer stack: a
// real NUL is crossed with the NUL class, and the end of the input ends the walk.
template <table_set T, class St>
void walk(St st, int state, char *&cp, int32_t *&sp)
{
    constexpr int end_of_buffer_action = T::num_rules + 1;
    int32_t *const stack_end = st.state_buf() + st.state_stack_entries();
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
                    detail::zero_byte_past_stack(st, cp) == detail::zero_past_stack::end_of_input) {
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
        st.fail(detail::token_too_large);
    }
    if (stack_ended_at != nullptr) {
        cp = stack_ended_at;
    }
}

// Pops states until one accepts, moving the walk position back one byte for each one that does
// not; returns the first action of its list and leaves yy_lp at that list.
template <table_set T, class St>
int fall_back(St st, char *&cp, int32_t *&sp)
{
    for (;;) {
        const int s = *--sp;
        st.lp() = T::yy_accept[static_cast<std::size_t>(s)];
        if (accepts<T>(s)) {
            st.state_ptr() = sp;
            return T::yy_acclist[static_cast<std::size_t>(st.lp())];
        }
        --cp;
    }
}

// Runs rule's action; a rule declared as echo_token writes the token with one fwrite.
template <scanner_definition S, class St>
std::optional<int> run_action(St st, int rule)
{
    if constexpr (detail::trails<typename S::tables>) {
        (void)detail::cut_trailing_context<typename S::tables>(st, rule);
    }
    if (detail::echoes<S>(rule)) {
        (void)std::fwrite(st.text(), static_cast<std::size_t>(st.leng()), 1, st.out());
        return std::nullopt;
    }
    return detail::dispatch<S>(st, rule);
}

}  // namespace reference

// The plain token loop; see the design comment in token_loop.hpp.
template <scanner_definition S, class St = process_wide>
int reference_loop(St st = St{})
{
    using T = typename S::tables;
    static_assert(verify_table_set<T>());
    static_assert(detail::rules_match_tables<S>(), "one action per rule of the table set");
    static_assert(detail::warn_of_ignored_echoes<S>());
    static_assert(!detail::reads_token_in_place<S>() || !detail::declares_echo_rules<S>,
                  "a scanner whose actions read their token in place has no echo_token rules");

    if (st.init() == 0) {
        st.enter_scanner();
    }
    for (;;) {
        // 1. Start a scan.
        if (st.c_buf_p() == nullptr) {
            st.enter_scanner();
        }
        if (st.state_buf() == nullptr) {
            st.enter_scanner();
            continue;
        }
        char *cp = st.c_buf_p();
        *cp = st.hold_char();
        char *bp = cp;
        int32_t *sp = st.state_buf();
        int state = detail::token_start_state<T>(st, bp);
        *sp++ = state;
        bool walks = true;
        for (;;) {
            // 2. Walk; 3. fall back; 4. set up the token, 5. counting its lines.
            if (walks) {
                reference::walk<T>(st, state, cp, sp);
            }
            const int action = reference::fall_back<T>(st, cp, sp);
            constexpr detail::set_up_paths plain{.plain = true};
            (void)detail::set_up_token<plain, T>(
                st, {bp, cp, st.more_offset(), st.lp(), action, -1, nullptr, nullptr, nullptr});
            // 6. Dispatch.
            if (action <= T::num_rules) {
                if (const std::optional<int> result = reference::run_action<S>(st, action)) {
                    return *result;
                }
                break;
            }
            // The end-of-buffer action, the only other action an accept list holds (the table
            // set's check asserts it): the walk met a 0 byte at cp - 1.
            const std::ptrdiff_t pending = cp - st.text_ptr() - 1;
            *cp = st.hold_char();
            st.more_offset() = st.prev_more_offset();
            st.leng() -= st.more_offset();
            yy_buffer_state *const buffer = st.current_buffer();
            if (buffer->status == BUF_NEW) {
                st.n_chars() = buffer->length;
                buffer->source = st.in();
                buffer->status = BUF_NORMAL;
            }
            if (st.c_buf_p() <= buffer->chars + st.n_chars()) {
                // A real NUL.
                st.c_buf_p() = st.text_ptr() + pending;
                state = reference::previous_state<T>(st);
                const int next = reference::try_nul_transition<T>(st, state);
                bp = st.text_ptr();
                sp = st.state_ptr();
                walks = next != 0;
                if (walks) {
                    cp = ++st.c_buf_p();
                    state = next;
                } else {
                    cp = st.c_buf_p();
                }
                continue;
            }
            const int32_t outcome = st.get_next_buffer(S::variant.retry_interrupted_reads);
            if (outcome == REFILL_CONTINUE || outcome == REFILL_LAST_MATCH) {
                st.c_buf_p() = outcome == REFILL_CONTINUE
                                   ? st.text_ptr() + pending
                                   : st.current_buffer()->chars + st.n_chars();
                state = reference::previous_state<T>(st);
                cp = st.c_buf_p();
                bp = st.text_ptr();
                sp = st.state_ptr();
                walks = outcome == REFILL_CONTINUE;
                continue;
            }
            // The end of input.
            if (detail::scanning_is_over(st, detail::switch_flag::cleared_first)) {
                st.c_buf_p() = st.text_ptr();
                if constexpr (detail::handles_end_of_input<S>) {
                    return S::end_of_input(T::num_rules + 2 + (st.start() - 1) / 2);
                }
                if ((st.start() - 1) / 2 != 0) {
                    st.fail(detail::no_action_found);
                }
                return 0;
            }
            break;
        }
    }
}

}  // namespace tablescan

#endif
