// The token loop, instantiated once per scanner over its table set and its actions.
//
// A program defines its yylex as `return tablescan::lex<its_scanner>();` (scanner_definition.hpp
// says what a scanner declares) and, if its actions read bytes directly, uses
// tablescan::input<its_scanner>(). lex is the fast loop below, or the reference loop
// (reference_loop.hpp) in a build with TABLESCAN_REFERENCE_LOOP defined; fast_loop and
// reference_loop can also be called by name, as the differential tests do.
//
// Both loops, character input and the buffer operations are written once over a state access
// (state_access.hpp): the process-wide scanner's is the named variables of scanner.h and
// internal.h, a scanner object's its members. Both loops set every token up through the one
// set-up of token_set_up.hpp; the fast paths below are its parameters (set_up_paths), known when
// compiled, and the reference loop takes its plain path. The state that the loop keeps between
// two reads of the variables is one record, scan_state, handed to every step of a scan.
#ifndef TABLESCAN_TOKEN_LOOP_HPP
#define TABLESCAN_TOKEN_LOOP_HPP

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

#include "character_input.hpp"
#include "dense_automaton.hpp"
#include "echo_runs.hpp"
#include "end_of_input.hpp"
#include "give_back.hpp"
#include "internal.h"
#include "line_start.hpp"
#include "output.hpp"
#include "reference_loop.hpp"
#include "scanner_definition.hpp"
#include "state_access.hpp"
#include "table_set.hpp"
#include "token_set_up.hpp"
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
//  - Between scans yy_hold_char is the byte that belongs at yy_c_buf_p. The buffer holds there
//    the 0 that the last token's set-up wrote, or the byte itself: input() leaves its 0 on the
//    byte it took, before yy_c_buf_p, and a token whose set-up is left undone (12, 19) writes
//    none. Every scan and every byte-level service first puts the held byte back, which
//    is right either way.
//  - yytext holds the kept text in its first yy_prev_more_offset bytes, then the match, then 0.
//  - The valid bytes of the current buffer are followed by two 0 bytes, the sentinel. A walk
//    that meets a 0 byte reads at most one byte more, so it never runs past the sentinel.
//  - The state stack is never written past its end: a walk that fills it goes on without
//    pushing, and any state it then enters that accepts a rule ends the process (the token
//    would be far over YYLMAX); otherwise the fall-back starts from the stack's top. A 0 byte
//    met there is a real NUL, crossed with the NUL class, or the end of the input, where the
//    walk stops; a refill cannot be followed past the stack, and ends the process as a full
//    buffer does.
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
//     start state 1 with no kept text, is written with one write (a single one as echo writes
//     it), its newlines counted for the rules that count lines, and the rest of the last token's
//     set-up is left to 12. Those actions read nothing and write only their token, so the bytes
//     on yyout and every variable the next action sees are the same. The run is taken as far as
//     it goes, so the byte after it is no such token, and the scan goes on with it at once,
//     without looking for another run there.
//  6. A walk from the start of a scan in a buffer whose valid bytes fit the stack cannot reach
//     its end, and drops the test.
//  7. Short tokens are copied into yytext as one 16-byte block when the buffer has those bytes
//     (the end of its valid bytes and sentinel is handed down, 10); what lands behind the
//     terminator is never read.
//  8. Writes go straight into a fully buffered glibc stream's buffer (output.hpp).
//  9. yy_state_ptr is not kept up to date after the fall-back: nothing reads it before the next
//     recomputation sets it.
// 10. The scan state in locals: the scan position, the held byte, the start state and the kept
//     text's length are read at entry and after every action but an echo, and kept in locals
//     between; each set-up still stores every variable it sets. Invariant: between two reads
//     only the loop's own set-ups change those variables, to the values the locals then take
//     (the token's end, the byte held there, no kept text), and an echo changes nothing but
//     yyout's bytes. A match that met a 0 byte may have refilled or switched buffers, so the
//     state is read again after it. The end of the current buffer's valid bytes and sentinel
//     is read where a word or a walk needs it, and handed down (7, 3).
// 11. Words: a state that accepts a rule and does not stop, with one run state, which accepts
//     a rule and skips runs (3): every byte but 0 that keeps the run state leads the first
//     state into it, and every other byte but 0 leads both into states that stop and accept
//     nothing. From such a state the plain walk goes on through the run state's bytes and
//     stops at the first other byte; the fall-back pops that byte's state, which accepts
//     nothing, and stops at the run state, or at the first state when the second byte is
//     already another. So the token ends there, found by one skip from the second byte,
//     without the stack, accepted by the state the token's length tells; each word state is
//     a case known when compiled, so its accept lists, actions and line counting are constants.
//     When that byte is 0, or there is kept text, the walk from the token's start decides. A
//     run longer than the stack makes the plain walk end the process for an accepting state
//     past it; here the token is over YYLMAX, and its set-up ends the process with the same
//     message.
// 12. Echoed one-byte tokens (5) leave the rest of their set-up (yytext, yyleng, yytext_ptr,
//     yy_hold_char, yy_c_buf_p, yy_lp, yy_prev_more_offset, and the 0 in the buffer after the
//     token) undone. Invariant: the token just before the scan position is such a token (or
//     one of 19) exactly when `deferred` is set, and it starts there. The next token's set-up
//     stores every one of those variables before any action runs, and the next scan would put
//     the byte under the 0 back at once; the paths that could read them first, the walk that
//     handles 0 bytes (refills, yywrap, fatal errors) and the token limit of a word, finish
//     that set-up first (finish_deferred_token), from the state where such tokens are scanned:
//     state 1, or the start state, which a set that defers words (19) does not change.
// 13. Sets filled at the first scan skip runs too (3): the first yylex marks the same self-loop
//     states and byte ranges as the expansion when compiled (mark_runs), with a leave flag by
//     state standing for the walk table's leave bit (2), so the walk's inner loop still has one
//     test a byte, and each range's bounds in all 16 lanes for the block compares. A skip looks
//     at up to 8 bytes one by one before its blocks; either way it ends at the first byte that
//     does not keep the state, so the stack and the fall-back are as in 3.
// 14. input() (character_input.hpp) takes a byte inline when the scanner is set up and the
//     held byte is not 0, and calls the plain function otherwise. Invariant: a held byte other
//     than 0 is no sentinel, so the plain function would make no refill and only the stores
//     made inline (the 0 in its place, the next byte held, the position, the line count).
// 15. After a word's action the scan goes on from the locals (10) when the rule's action is
//     declared with leaves_scan_state (scanner_definition.hpp): it moves no byte, switches no
//     buffer and changes no start condition, so the scan position, the held byte, the kept
//     text's length and the start state are as the set-up stored them and the loop read them.
//     Invariant: reading them again would give exactly those locals. The declaration is a
//     constant of the scanner, so the path is chosen when compiled; builds without NDEBUG
//     check it after every such action.
// 16. The block compares of skips over byte ranges known when compiled (walk.hpp, 3 and 11)
//     test a range with an addition and one signed compare: byte - low <= width unsigned is
//     byte + (0x80 - low) <= width - 128 signed. Two ranges, the second the first with one bit
//     more set in every byte (A-Z, a-z), are tested as one on the byte with that bit set: a
//     byte that has it is tested as itself, one without it as itself plus the bit, which lies
//     in the second range exactly when the byte lies in the first. The lanes are the same.
// 17. Sets too large to expand when compiled whose header carries the dense automaton written out
//     by the build step (written_automaton.hpp) walk it in place of the one filled at the first
//     scan (13): nothing is filled, and the walk reads the same members. Invariant: each member
//     equals what fill_from_tables computes from the compressed tables. The check when compiled
//     proves it but for the rows of states that skip no runs, of which it checks the entries
//     each state owns in yy_nxt; the build step's tests compare every entry.
// 18. Sets without a walk table, in a scanner whose token text has a fixed limit or in a scanner
//     object (whose state stack holds its whole buffer, 21), walk a rule's match without the state
//     stack (walk_without_stack, walk.hpp): the walk keeps the state before the current one, and
//     the fall-back ends on the state that stops if it accepts, else on the one before it, one byte
//     back, if that accepts. Invariant: the plain fall-back pops the stopping state, then the state
//     before it (a skipped run's state stands for the byte where the run ends, 3), and stops at the
//     first that accepts; when neither does, or the match is the end-of-buffer action's, the match
//     is walked again from its first byte with the stack (match_again_on_stack), so that the longer
//     fall-back, refills and real NULs go as before. Nothing reads the stack after a rule's match
//     (9). Past the stack's end the plain walk ends the process on an accepting state and otherwise
//     falls back as a longer stack would; here the token is then longer than the stack, so over the
//     token text's fixed limit, and its set-up ends the process with the same message. An object's
//     walk never reaches the stack's end (21).
// 19. Words (11) of a rule declared with reads_only_length (scanner_definition.hpp), in a set
//     whose start state is the same for every scan (no line-start anchors), store yyleng and count
//     their lines, and leave the rest of their set-up (yytext and its copy of the token,
//     yytext_ptr, yy_hold_char, yy_c_buf_p, yy_lp, yy_prev_more_offset, and the 0 in the buffer
//     after the token) undone, as 12 does; the word becomes the token of `deferred`. Invariant: the
//     action reads yyleng alone and writes none of the scanner's variables, so nothing reads the
//     rest before the next token's set-up or a finish (12) stores it: exactly what the word's own
//     set-up would have stored, its accept list being that of the state its bytes lead the start
//     state into. An echoed byte is scanned only from state 1, so the start state is 1 whenever the
//     token of `deferred` is one. A word over YYLMAX ends the process as its set-up would, after
//     the token before it is finished.
// 20. The end of the valid bytes carried: in a scanner whose actions after which the scan goes
//     on from the locals (10, 15) are echoes or declared with reads_only_length, the end of the
//     current buffer's valid bytes and sentinel is read with the scan state (10) and kept until
//     the next read. Invariant: only refills, buffer switches and deletions, flushes, push-back
//     and input() change it, none of which those actions make, and a match that met a 0 byte
//     reads the state again.
// 21. A scanner object's state stack holds a walk over every byte of its current buffer: each
//     buffer it loads, and each it grows, fits the stack to its capacity first (fit_state_stack).
//     So every walk of an object, from a token's start or resumed after a refill or a real NUL,
//     drops the test of the stack's end (6), and walk_past_stack is never reached. Invariant:
//     the stack's entries are at least the current buffer's capacity + 4, and a walk from a
//     token's start pushes at most its start state and a state for each byte up to the second
//     sentinel byte (checked by an assertion in builds without NDEBUG).
// 22. An object's match reads the kept text's length from the record again after the walk, in
//     place of keeping it in a register across the walk, whose calls out of line leave too few
//     registers for it and the record pointer. Invariant: at a match the kept text's length
//     equals the loop's local (10), which the walk does not change (checked by an assertion
//     in builds without NDEBUG).
// 23. A short token without kept text is copied into an object's text as a 16-byte block (7)
//     without comparing the text's size: an object's text holds at least 17 bytes (the length
//     cap is at least 16, and the text is never made smaller than the cap and its 0), so the
//     block fits. With kept text the size is compared as before.
// 24. An object adds a token's width to its column as one 8-byte store of the whole position
//     (object_access::advance_column), not a 4-byte store to the column: the next token's set-up
//     copies the position to the token's with one 8-byte load, which a narrower store before it
//     cannot forward to, and which then waits for that store to reach the cache (a stall that
//     instruction counts do not show; measured in wall time). Invariant: on a little-endian
//     machine the column is the position's low half, and adding to the 8-byte value adds to the
//     column alone, since a column never reaches 2^32.
// 25. A scanner that declares reads_token_in_place (scanner_definition.hpp), over the process-wide
//     scanner's state: its actions read their token only at yytext_ptr, never yytext, so every
//     set-up of a rule's token leaves the copy into yytext and its 0 undone and only checks the
//     token's length against YYLMAX, which ends the process as before; the copy is made when
//     yylex is about to return a value (finish_token_text), from yytext_ptr and yyleng, so that
//     a give-back in the action is seen. Invariant: nothing reads yytext between a set-up and
//     the return but the declared actions, which do not, and the end-of-buffer matches and the
//     deferred set-ups (12, 19) copy as before; the declared actions take, push back and switch
//     nothing, so at the return yytext_ptr and yyleng still name the token's bytes in place. The
//     copy made at the return reads only the current buffer's valid bytes and sentinel, and no more
//     than yytext holds, so an action that broke the declaration finds a wrong text, never memory
//     out of bounds.
// 26. A match walked without the state stack (18) finds the end of the current buffer's valid
//     bytes and sentinel only inside a skip that loads blocks (skip_long_run, out of line, so that
//     the compiler cannot hoist the reads to the start of every walk), and for the set-up's copy
//     where one is made (none with 25), not for every walked token. Invariant: a walk without the
//     stack stops at the first 0 byte, so no refill or buffer switch comes between the token's
//     start and the skip, and the end found there is the one read at the token's start.
// 27. In a set without a walk table (a large one, whose tokens that can hold newlines are the long
//     ones: comments and the like), the newlines of a rule's token that can hold them are counted
//     16 bytes a step while 16 of its bytes are left (count_newlines_by_blocks, token_set_up.hpp),
//     the rest one by one. Invariant: each step adds the number of its lanes equal to a newline,
//     and the steps and the rest cover the token's bytes once each; nothing outside the token is
//     read. A small set's such tokens are short, and keep the loop of one byte a step.
// 28. A set that walks without the state stack (18) tests for a scanner torn down by an action
//     (no state stack: yylex_destroy, then a new buffer before the action returned) only where it
//     walks again with the stack (match_again_on_stack), not before every walked token. There it
//     sets the scanner up and the loop reads the state again, as the test before the walk did.
//     Invariant: the walk without the stack reads no state stack, and a teardown leaves yy_start
//     0, whose row leads every byte into the jam state, which accepts no rule: so the first token
//     after it, walked from that row, is no match of that walk and goes to the walk again with the
//     stack before any set-up or action, as the one-byte path's tokens from that row do (4).
// 29. A scanner that reads its token in place (25) keeps no text: its actions call nothing that
//     reads yytext (yy_keep_text among them), so the kept text's length that the loop reads with
//     the scan state is 0, and its set-ups take it as the constant 0: the length is checked
//     against YYLMAX alone, and yyleng is the match's length. Code after a return may still
//     keep the text for the next token; a call that finds kept text at its entry (or a kept
//     length stored for the token before, 30) is the plain loop's (reference_loop), whose
//     set-ups keep it, and the next call without any is the fast loop's again. Invariant: within
//     a call of the fast loop, yy_more_offset and yy_prev_more_offset are 0 at every set-up.
//     An action that breaks the declaration and keeps text finds it dropped, and an end-of-buffer
//     match, set up plainly, bounds it as before.
// 30. The set-ups of such a scanner write no 0 after the token and store neither kept length:
//     both lengths are 0 already (29), and its actions read yyleng bytes at yytext_ptr, not a
//     string. The byte after the token stays in place and is still held in yy_hold_char, so the
//     put-back before a scan is made at each read of the scan state (10), where a give-back may
//     have left a 0, and not on the paths that go on from the locals, where every set-up left
//     the byte in place. The 0 that code after yylex finds at yy_c_buf_p is written where yylex
//     returns a value (finish_token_text), if the scan position lies in the current buffer's
//     valid bytes and sentinel. Invariant: between a set-up and the next read of the state, or a
//     return, only a give-back, or the plain set-up of a match that met a 0 byte (after which the
//     state is read again), writes a 0 at the scan position, and the read sees both; a fatal error
//     comes after the put-back, as before. give_back gives nothing back when the kept length is
//     above yyleng, which only an action that broke the declaration can leave, so that such an
//     action cannot move the scan position past the token.
// 31. The walk without the stack (18) takes two bytes a round, each state in a variable of its own,
//     so that keeping the state before the current one copies nothing from one byte to the next;
//     its fall-back to the state before the stopping one, the usual end (the byte after a token
//     mostly leads into a state that stops and accepts nothing), is the path laid out first.
//     Invariant: the round's first byte leads from the second's state of the round before (the
//     first state at the start) and its second byte from the first's, so at the exit from either
//     half the state it entered and the one it left are those the plain walk without the stack
//     holds as current and before; a skip keeps its state, as there.
// 32. In a set that carries its automaton written out (17), a skip past the bytes looked at one by
//     one (13) tests its blocks against the skipping state's ranges as constants known when
//     compiled (skip_written_run, one function for each entry of the written lanes, called through
//     a table by the state's entry): an addition and one signed compare a range, two ranges one bit
//     apart tested as one (16), no operand loaded from the lanes. Invariant: each function's ranges
//     are those of its entry of the lanes, read when compiled (the ranges up to the first copy of
//     the first, which the unused ones are), and the check when compiled proves those lanes to hold
//     the state's self-loop bytes (17); so the run ends at the same byte, and the blocks are loaded
//     only where 16 bytes lie before the end of the valid bytes and sentinel, as before. (A skip
//     that ended early would only cost time, the walk going on in the same state; one that went
//     too far would take bytes that leave the state.)

namespace detail {

// The end of the current buffer's valid bytes and sentinel, or bp when there is no current
// buffer, so that no block is then read.
template <class St>
[[gnu::always_inline]] inline const char *current_valid_end(St st, const char *bp)
{
    const yy_buffer_state *const buffer = st.current_buffer();
    return buffer != nullptr ? buffer->chars + st.n_chars() + 2 : bp;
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
template <table_set T, class St>
resumption resume_at(St st, char *at, resumption::kind how)
{
    st.c_buf_p() = at;
    const int state = yy_get_previous_state<T>(st);
    return {how, state, st.text_ptr(), st.c_buf_p(), st.state_ptr()};
}

// The end-of-buffer action, its match set up: the walk met a 0 byte just before cp. Undoes
// that set-up and tells how the token goes on: past a real NUL with the NUL class, or up to it;
// after a refill; over the pending bytes that the end of input leaves; or not at all.
template <scanner_definition S, class St>
[[gnu::noinline]] resumption end_of_buffer(St st, char *cp)
{
    using T = typename S::tables;
    const std::ptrdiff_t pending = cp - st.text_ptr() - 1;
    *cp = st.hold_char();
    st.more_offset() = st.prev_more_offset();
    st.leng() -= st.more_offset();
    yy_buffer_state *const buffer = st.current_buffer();
    if (buffer->status == BUF_NEW) {
        // Adopt a buffer made, flushed or restarted since the last scan, with yyin.
        st.n_chars() = buffer->length;
        buffer->source = st.in();
        buffer->status = BUF_NORMAL;
    }
    if (st.c_buf_p() <= buffer->chars + st.n_chars()) {
        resumption r = resume_at<T>(st, st.text_ptr() + pending, resumption::walk_on);
        const int next = yy_try_NUL_trans<T>(st, r.state);
        r.sp = st.state_ptr();
        if (next != 0) {
            r.cp = ++st.c_buf_p();
            r.state = next;
        } else {
            r.how = resumption::fall_back;
        }
        return r;
    }
    switch (st.get_next_buffer(S::variant.retry_interrupted_reads)) {
    case REFILL_CONTINUE:
        return resume_at<T>(st, st.text_ptr() + pending, resumption::walk_on);
    case REFILL_LAST_MATCH:
        return resume_at<T>(st, st.current_buffer()->chars + st.n_chars(), resumption::fall_back);
    default:
        return {resumption::end_of_input, 0, nullptr, nullptr, nullptr};
    }
}

// The action numbers beyond the rules.
template <table_set T, class St>
int end_of_file_action(St st)
{
    return T::num_rules + 2 + (st.start() - 1) / 2;
}

// Word states (design comment, 11): a state that accepts a rule and does not stop, with one
// run state, which accepts a rule and skips runs, such that every byte but 0 that keeps the run
// state leads the word state into it, and every other byte but 0 leads both into states that
// stop and accept nothing. Holds the run state of each word state, 0 for other states.
template <table_set T>
consteval auto word_run_states()
{
    constexpr const auto &a = automaton_of<T>;
    std::array<std::uint16_t, dense_automaton<T>::states> runs{};
    const auto accepts_rule = [&](std::size_t s) {
        return a.first_action[s] >= 1 && a.first_action[s] <= T::num_rules;
    };
    const auto jams = [&](std::size_t s) { return a.stops[s] && a.first_action[s] == 0; };
    for (std::size_t f = 1; f < runs.size(); ++f) {
        if (a.stops[f] || !accepts_rule(f)) {
            continue;
        }
        std::size_t run = 0;
        for (std::size_t byte = 1; byte < 256 && run == 0; ++byte) {
            if (!jams(a.next[f][byte])) {
                run = a.next[f][byte];
            }
        }
        bool word = run != 0 && a.skips_runs[run] && accepts_rule(run);
        for (std::size_t byte = 1; byte < 256 && word; ++byte) {
            const std::size_t from_first = a.next[f][byte];
            const std::size_t from_run = a.next[run][byte];
            word = from_first == run ? from_run == run : jams(from_first) && jams(from_run);
        }
        runs[f] = word ? static_cast<std::uint16_t>(run) : 0;
    }
    return runs;
}

// The word states of a set expanded when compiled, in order.
template <table_set T>
consteval auto word_state_list()
{
    constexpr auto runs = word_run_states<T>();
    std::array<std::uint16_t, runs.size()> list{};
    std::size_t count = 0;
    for (std::size_t s = 0; s < runs.size(); ++s) {
        if (runs[s] != 0) {
            list[count++] = static_cast<std::uint16_t>(s);
        }
    }
    return std::pair{list, count};
}

// echo_runs for scans that cannot start such a run.
inline constexpr std::array<std::uint8_t, 256> no_echo_runs{};

// Where the scan goes after a token's set-up.
enum class step { scan_on, read_again, leave };

// Whether the set-ups leave the copy into yytext undone until yylex returns (25): the scanner
// declares that its actions read their token in place, over the process-wide scanner's state
// (an object's text grows and keeps columns, and copies as before).
template <scanner_definition S, class St>
consteval bool copies_text_late()
{
    return reads_token_in_place<S>() && St::fixed_limits && !St::tracks_columns;
}

// Code after yylex reads yytext: the copy left undone for a token read in place is made when
// the action returns a value (25).
template <scanner_definition S, class St>
[[gnu::always_inline]] inline void
finish_text_if_leaving([[maybe_unused]] St st, [[maybe_unused]] const std::optional<int> &result)
{
    if constexpr (copies_text_late<S, St>()) {
        if (result) {
            finish_token_text(st);
        }
    }
}

// Runs the action of a token whose set-up is done, from cp on, held the byte there. An echo, or
// an action declared to leave the scan state alone when after_word, lets the scan go on from
// the locals; any other action makes the loop read the state again, or leave with result.
template <scanner_definition S, bool after_word = false, class St>
[[gnu::always_inline]] inline step run_action(St st, int action, char *cp, char held,
                                              scan_state &scan, std::optional<int> &result)
{
    scan.deferred = nullptr;
    if constexpr (trails<typename S::tables>) {
        if (cut_trailing_context<typename S::tables>(st, action)) {
            // The scan goes on where the token now ends: read again.
            (void)dispatch_telling_echo<S>(st, action, result);
            finish_text_if_leaving<S>(st, result);
            return result ? step::leave : step::read_again;
        }
    }
    if (dispatch_telling_echo<S>(st, action, result)) {
        scan.bp = cp;
        scan.held = held;
        scan.kept = 0;
        return step::scan_on;
    }
    // A scanner that reads its token in place has no echoes: each value returned passes here.
    finish_text_if_leaving<S>(st, result);
    if constexpr (after_word) {
        if (!result && leaves_scan_alone<S>(action)) {
            // The declaration is trusted in optimised builds and checked in the others.
            assert(st.c_buf_p() == cp && st.hold_char() == held && st.more_offset() == 0);
            scan.bp = cp;
            scan.held = held;
            scan.kept = 0;
            return step::scan_on;
        }
    }
    return result ? step::leave : step::read_again;
}

// Whether the words of the word state F with these actions leave their set-up undone (19): both
// rules are declared with reads_only_length, over a scanner state with a fixed text and no
// columns, in a set whose start state does not change from one scan to the next.
template <scanner_definition S, class St>
consteval bool defers_words(int action_F, int action_R)
{
    return St::fixed_limits && !St::tracks_columns && !anchors_line_starts<typename S::tables> &&
           reads_only_length<S>(action_F) && reads_only_length<S>(action_R);
}

// Whether any word state's words leave their set-up undone (19).
template <scanner_definition S, class St>
consteval bool defers_any_words()
{
    using T = typename S::tables;
    if constexpr (dense_automaton<T>::when_compiled) {
        constexpr auto runs = word_run_states<T>();
        constexpr const auto &a = automaton_of<T>;
        for (std::size_t f = 0; f < runs.size(); ++f) {
            if (runs[f] != 0 && defers_words<S, St>(a.first_action[f], a.first_action[runs[f]])) {
                return true;
            }
        }
    }
    return false;
}

// Whether the end of the valid bytes is carried from one read of the scan state to the next
// (20): some word rule is declared with reads_only_length, and every action after which the
// scan goes on from the locals, an echo or one declared with reads_only_length, writes none of
// the scanner's variables.
template <scanner_definition S>
consteval bool carries_valid_end()
{
    bool length_only = false;
    for (int rule = 1; rule <= S::tables::num_rules; ++rule) {
        if (leaves_scan_alone<S>(rule) && !reads_only_length<S>(rule)) {
            return false;
        }
        length_only = length_only || reads_only_length<S>(rule);
    }
    return length_only && dense_automaton<typename S::tables>::when_compiled;
}

// The end of the valid bytes and sentinel for a word or a walk: the one read with the scan state
// when it is carried (20), or the current buffer's, read where it is needed.
template <bool carried>
struct valid_end_of_scan {
    template <class St>
    explicit valid_end_of_scan(St st, const char *bp) : end(current_valid_end(st, bp))
    {
    }
    template <class St>
    [[gnu::always_inline]] const char *at(St, const char *) const
    {
        return end;
    }
    template <class St>
    [[gnu::always_inline]] const char *finder(St) const
    {
        return end;
    }
    const char *end;
};

template <>
struct valid_end_of_scan<false> {
    template <class St>
    explicit valid_end_of_scan(St, const char *)
    {
    }
    template <class St>
    [[gnu::always_inline]] static const char *at(St st, const char *bp)
    {
        return current_valid_end(st, bp);
    }
    // What finds the end for a skip at p, out of line (26).
    template <class St>
    struct current_end {
        St st;
        const char *operator()(const char *p) const { return current_valid_end(st, p); }
    };
    template <class St>
    [[gnu::always_inline]] static current_end<St> finder(St st)
    {
        return {st};
    }
};

// A word of a rule declared with reads_only_length (19), from bp = scan.bp up to cp, scanned
// from state start with no kept text: its length is checked and stored, its lines counted, its
// action run, and the rest of its set-up left undone; the scan goes on at cp, whose byte is in
// place.
template <scanner_definition S, int action_F, int action_R, bool lines_F, bool lines_R, class St>
[[gnu::always_inline]] inline void deferred_word(St st, int start, char *cp, scan_state &scan)
{
    using T = typename S::tables;
    char *const bp = scan.bp;
    const std::ptrdiff_t length = cp - bp;
    if (length > st.text_capacity() - 1) [[unlikely]] {
        finish_deferred_token<T, true>(st, scan.deferred, start);
        st.fail(token_too_large);
    }
    st.leng() = static_cast<int32_t>(length);
    [[maybe_unused]] const bool one_byte = length == 1;
    if constexpr (lines_F || lines_R) {
        if (one_byte ? lines_F : lines_R) {
            st.lineno() += count_newlines(bp, length);
        }
    }
#if !defined(NDEBUG)
    // The declaration is trusted in optimised builds and checked in the others.
    const auto before =
        std::tuple{st.c_buf_p(), st.hold_char(), st.more_offset(), st.start(), st.current_buffer(),
                   st.n_chars(), st.text_ptr(),  st.leng(),        st.lineno()};
#endif
    std::optional<int> result;
    if constexpr (action_F == action_R) {
        (void)dispatch_telling_echo<S>(st, action_F, result);
    } else if (one_byte) {
        (void)dispatch_telling_echo<S>(st, action_F, result);
    } else {
        (void)dispatch_telling_echo<S>(st, action_R, result);
    }
#if !defined(NDEBUG)
    assert(!result);
    assert((before == std::tuple{st.c_buf_p(), st.hold_char(), st.more_offset(), st.start(),
                                 st.current_buffer(), st.n_chars(), st.text_ptr(), st.leng(),
                                 st.lineno()}));
#endif
    scan.deferred = bp;
    scan.bp = cp;
    scan.held = *cp;
    scan.kept = 0;
}

// A word from the word state F (11), with no kept text: the bytes that keep its run state from
// bp + 1 on, then a byte that leads nowhere. The states, the actions and the accept lists are
// known when compiled. Sets the token up and runs its action, and lets the scan go on from the
// locals after an action declared to leave them true (15); false when that byte is 0, and the
// walk decides.
template <scanner_definition S, std::size_t F, class St>
[[gnu::always_inline]] inline bool word_token(St st, int start, const char *end, scan_state &scan,
                                              std::optional<int> &result, step &next)
{
    using T = typename S::tables;
    constexpr const auto &a = automaton_of<T>;
    constexpr std::size_t R = word_run_states<T>()[F];
    char *const bp = scan.bp;
    char *const cp = reinterpret_cast<char *>(const_cast<unsigned char *>(skip_run_of<T, R, false>(
        reinterpret_cast<unsigned char *>(bp + 1), reinterpret_cast<const unsigned char *>(end))));
    if (*cp == '\0') [[unlikely]] {
        return false;
    }
    const bool one_byte = cp == bp + 1;
    constexpr int action_F = a.first_action[F];
    constexpr int action_R = a.first_action[R];
    constexpr int lp_F = T::yy_accept[F];
    constexpr int lp_R = T::yy_accept[R];
    constexpr bool lines_F = T::yy_rule_can_match_eol[static_cast<std::size_t>(action_F)] != 0;
    constexpr bool lines_R = T::yy_rule_can_match_eol[static_cast<std::size_t>(action_R)] != 0;
    if constexpr (defers_words<S, St>(action_F, action_R)) {
        deferred_word<S, action_F, action_R, lines_F, lines_R>(st, start, cp, scan);
        next = step::scan_on;
        return true;
    } else if constexpr (defers_any_words<S, St>()) {
        // The token before may be a word of another state: finished here, where its start
        // state is known.
        finish_deferred_token<T, true>(st, scan.deferred, start);
        scan.deferred = nullptr;
    }
    constexpr set_up_paths paths{.rule = true, .word = true, .in_place = copies_text_late<S, St>()};
    const char held = set_up_token<paths, T>(
        st, {bp, cp, 0, one_byte ? lp_F : lp_R, one_byte ? action_F : action_R,
             (one_byte ? lines_F : lines_R) ? 1 : 0, end, nullptr, scan.deferred});
    if constexpr (action_F == action_R) {
        next = run_action<S, true>(st, action_F, cp, held, scan, result);
    } else if (one_byte) {
        next = run_action<S, true>(st, action_F, cp, held, scan, result);
    } else {
        next = run_action<S, true>(st, action_R, cp, held, scan, result);
    }
    return true;
}

template <scanner_definition S, class St, std::size_t... I>
[[gnu::always_inline]] inline bool
word_tokens([[maybe_unused]] St st, [[maybe_unused]] int start, [[maybe_unused]] int first,
            [[maybe_unused]] const char *end, [[maybe_unused]] scan_state &scan,
            [[maybe_unused]] std::optional<int> &result, [[maybe_unused]] step &next,
            std::index_sequence<I...>)
{
    [[maybe_unused]] constexpr auto words = word_state_list<typename S::tables>().first;
    return ((first == words[I] && word_token<S, words[I]>(st, start, end, scan, result, next)) ||
            ...);
}

// Sets up and runs a word when first is a word state; false otherwise, or when the walk must
// decide.
template <scanner_definition S, class St>
[[gnu::always_inline]] inline bool word(St st, int start, int first, const char *end,
                                        scan_state &scan, std::optional<int> &result, step &next)
{
    using T = typename S::tables;
    if constexpr (dense_automaton<T>::when_compiled) {
        constexpr std::size_t count = word_state_list<T>().second;
        return word_tokens<S>(st, start, first, end, scan, result, next,
                              std::make_index_sequence<count>{});
    } else {
        return false;
    }
}

// A match: its action, the end of its token, and the byte held there.
struct matched {
    int action;    // a rule, an end-of-file action, or 0 when the input ended and scanning goes on
    char *cp;      // the end of the token (rules only)
    char held;     // the byte held there (rules only)
    bool resumed;  // the walk met a 0 byte, so a refill may have moved the buffer
};

// Matches a token whose first byte, at bp, led from the start state into state first: walks
// with the state stack, falls back and sets the token up, going on through the end-of-buffer action
// at each 0 byte. kept is the length of the kept text, end the end of the valid bytes and sentinel.
template <scanner_definition S, class St>
[[gnu::always_inline]] inline matched match_on_stack(St st, char *bp, int start, int first,
                                                     int32_t kept, const char *end)
{
    using T = typename S::tables;
    assert(kept == st.more_offset());
    char *cp = bp + 1;
    int32_t *sp = st.state_buf();
    *sp++ = start;
    *sp++ = first;
    // The walk needs no test of the stack's end where the stack holds the whole buffer (6, 21).
    if (St::stack_holds_buffer || st.n_chars() <= st.state_stack_entries() - 3) [[likely]] {
        walk<T, true>(st, first, cp, sp, end);
    } else {
        walk<T, false>(st, first, cp, sp, end);
    }
    int accepting = fall_back<T>(cp, sp);
    int action = automaton<T>().first_action[static_cast<std::size_t>(accepting)];
    const auto lp = [&] { return T::yy_accept[static_cast<std::size_t>(accepting)]; };
    if (action != end_of_buffer_action<T>) [[likely]] {
        constexpr set_up_paths paths{.rule = true, .in_place = copies_text_late<S, St>()};
        // The kept text's length, read again after the walk where the access asks (22).
        const int32_t kept_now = St::kept_read_after_walk ? st.more_offset() : kept;
        const char held =
            set_up_token<paths, T>(st, {bp, cp, kept_now, lp(), action, -1, end, nullptr, nullptr});
        return {action, cp, held, false};
    }
    for (;;) {
        const char held = set_up_token<set_up_paths{}, T>(
            st, {bp, cp, st.more_offset(), lp(), action, -1, nullptr, sp, nullptr});
        if (action != end_of_buffer_action<T>) {
            return {action, cp, held, true};
        }
        const resumption r = end_of_buffer<S>(st, cp);
        if (r.how == resumption::end_of_input) {
            if (!scanning_is_over(st, switch_flag::cleared_first)) {
                return {0, nullptr, 0, true};
            }
            st.c_buf_p() = st.text_ptr();
            return {end_of_file_action<T>(st), nullptr, 0, true};
        }
        bp = r.bp;
        cp = r.cp;
        sp = r.sp;
        if (r.how == resumption::walk_on) {
            walk<T, St::stack_holds_buffer>(st, r.state, cp, sp, current_valid_end(st, cp));
        }
        accepting = fall_back<T>(cp, sp);
        action = automaton<T>().first_action[static_cast<std::size_t>(accepting)];
    }
}

// match_on_stack where the walk without the stack has left the match to it (18): its start
// state and first state found again, out of the loop's way.
template <scanner_definition S, class St>
[[gnu::noinline]] matched match_again_on_stack(St st, char *bp, int32_t kept, const char *end)
{
    using T = typename S::tables;
    if (st.state_buf() == nullptr) [[unlikely]] {
        // Torn down by an action (28): set up afresh, and the loop reads the state again.
        st.enter_scanner();
        return {0, nullptr, 0, true};
    }
    const int start = resumed_start_state<T>(st);
    const int first =
        automaton<T>().next[static_cast<std::size_t>(start)][static_cast<unsigned char>(*bp)];
    return match_on_stack<S>(st, bp, start, first, kept, end);
}

// Matches a token whose first byte, at bp, led from the start state into state first, as
// match_on_stack does; a rule's match without the state stack where the set allows it (18).
// end: the end of the valid bytes and sentinel, or, for a walk without the stack, what finds it
// where a skip's blocks or the set-up's copy need it (26; match_end).
template <scanner_definition S, class St, class End>
[[gnu::always_inline]] inline matched match(St st, char *bp, int start, int first, int32_t kept,
                                            End end)
{
    using T = typename S::tables;
    if constexpr (walks_without_stack<T, St>) {
        char *cp = bp + 1;
        const auto [accepting, action] =
            walk_without_stack<T>(static_cast<std::size_t>(first), cp, end);
        const auto end_now = [&] {
            return reinterpret_cast<const char *>(
                block_end(end, reinterpret_cast<const unsigned char *>(bp)));
        };
        if (action != 0 && action != end_of_buffer_action<T>) [[likely]] {
            // A rule, whose text may hold a newline or not.
            const int lines = T::yy_rule_can_match_eol[static_cast<std::size_t>(action)] != 0;
            constexpr set_up_paths paths{.rule = true, .in_place = copies_text_late<S, St>()};
            const int32_t kept_now = St::kept_read_after_walk ? st.more_offset() : kept;
            const char held = set_up_token<paths, T>(
                st, {bp, cp, kept_now, T::yy_accept[accepting], action, lines,
                     paths.in_place ? nullptr : end_now(), nullptr, nullptr});
            return {action, cp, held, false};
        }
        return match_again_on_stack<S>(st, bp, kept, end_now());
    } else {
        return match_on_stack<S>(st, bp, start, first, kept, end);
    }
}

// The end that match takes at bp: what finds it for a walk without the stack (26), else the
// end itself.
template <table_set T, class St, class Valid_end>
[[gnu::always_inline]] inline auto match_end(const Valid_end &valid_end, St st, const char *bp)
{
    if constexpr (walks_without_stack<T, St>) {
        return valid_end.finder(st);
    } else {
        return valid_end.at(st, bp);
    }
}

}  // namespace detail

// The fast token loop over the scanner state that st names.
template <scanner_definition S, class St = process_wide>
int fast_loop(St st = St{})
{
    using T = typename S::tables;
    static_assert(verify_table_set<T>());
    static_assert(detail::rules_match_tables<S>(), "one action per rule of the table set");
    static_assert(detail::warn_of_ignored_echoes<S>());
    static_assert(!detail::reads_token_in_place<S>() || !detail::declares_echo_rules<S>,
                  "a scanner whose actions read their token in place has no echo_token rules");
    prepare_automaton<T>();
    const auto &a = automaton<T>();

    if (st.init() == 0) [[unlikely]] {
        st.enter_scanner();
    }
    constexpr bool in_place = detail::copies_text_late<S, St>();
    if constexpr (in_place) {
        // Text kept by code after the last return (yy_keep_text), or a token of kept text
        // before: this call takes the plain loop, whose set-ups keep it; the fast one's have
        // none and store neither length (29, 30).
        if ((st.more_offset() | st.prev_more_offset()) != 0) [[unlikely]] {
            return reference_loop<S>(st);
        }
    }
    for (;;) {
        // At entry and after an action: what an action may change is read again.
        char *bp = st.c_buf_p();
        if (bp == nullptr) [[unlikely]] {
            // No current buffer: embedding code or an action deleted it.
            st.enter_scanner();
            bp = st.c_buf_p();
        }
        detail::scan_state scan{bp, st.hold_char(), in_place ? 0 : st.more_offset(), nullptr};
        if constexpr (in_place) {
            // The held byte put back here: a set-up of a token read in place leaves it there
            // (30), so that only a read of the state may find a 0 in its place.
            *bp = scan.held;
        }
        int start = st.start();
        const auto *start_row = a.next[static_cast<std::size_t>(start)].data();
        // The end of the valid bytes and sentinel, read here when it is carried (20).
        const detail::valid_end_of_scan<detail::carries_valid_end<S>()> valid_end(st, bp);
        for (;;) {
            // Start a scan.
            if constexpr (!in_place) {
                *scan.bp = scan.held;
            }
            if constexpr (detail::anchors_line_starts<T>) {
                start = detail::token_start_state<T>(st, scan.bp);
                start_row = a.next[static_cast<std::size_t>(start)].data();
            }
            if constexpr (detail::declares_echo_rules<S>) {
                // echo_runs tells for each byte whether it is an echoed one-byte token from
                // state 1, and whether it counts a line.
                constexpr const auto &run = detail::echo_runs<S>;
                const std::uint8_t *const echoes =
                    scan.kept == 0 && start == 1 ? run.data() : detail::no_echo_runs.data();
                if (const std::uint8_t kind = echoes[static_cast<unsigned char>(scan.held)];
                    kind != 0) {
                    if (run[static_cast<unsigned char>(scan.bp[1])] == 0) {
                        st.lineno() += kind >> 1;
                        if constexpr (St::tracks_columns) {
                            st.column() = detail::column_after_byte<St>(st.column(), scan.held);
                        }
                        put_byte(scan.held, st.out());
                        scan.deferred = scan.bp;
                        ++scan.bp;
                    } else {
                        scan.bp = detail::echo_run<S>(st, scan.bp);
                        scan.deferred = scan.bp - 1;
                    }
                    // The run is as long as it goes: the next byte starts another kind of
                    // token, and it is in place.
                    scan.held = *scan.bp;
                }
            }
            const int first = start_row[static_cast<unsigned char>(scan.held)];
            std::optional<int> result;
            detail::step next = detail::step::read_again;
            if (a.one_byte_rule[static_cast<std::size_t>(first)]) [[likely]] {
                // Never over the limit after an echoed token, which leaves no kept text.
                const int action = a.first_action[static_cast<std::size_t>(first)];
                char *const cp = scan.bp + 1;
                constexpr detail::set_up_paths paths{.one_byte_rule = true,
                                                     .rule = true,
                                                     .in_place = detail::copies_text_late<S, St>()};
                const char held = detail::set_up_token<paths, T>(
                    st, {scan.bp, cp, scan.kept, T::yy_accept[static_cast<std::size_t>(first)],
                         action, -1, nullptr, nullptr, nullptr});
                next = detail::run_action<S>(st, action, cp, held, scan, result);
            } else if (scan.kept != 0 ||
                       !detail::word<S>(st, start, first, valid_end.at(st, scan.bp), scan, result,
                                        next)) {
                detail::finish_deferred_token<T, detail::defers_any_words<S, St>()>(
                    st, scan.deferred, start);
                // A walk without the stack tests this where it walks again with it (28).
                if constexpr (!detail::walks_without_stack<T, St>) {
                    if (st.state_buf() == nullptr) [[unlikely]] {
                        // Torn down by an action: set up afresh and scan again.
                        st.enter_scanner();
                        break;
                    }
                }
                const detail::matched m =
                    detail::match<S>(st, scan.bp, start, first, scan.kept,
                                     detail::match_end<T>(valid_end, st, scan.bp));
                if (m.action == 0 || m.action > T::num_rules) [[unlikely]] {
                    if (m.action == 0) {
                        break;  // the input ended, and scanning goes on
                    }
                    if constexpr (detail::handles_end_of_input<S>) {
                        if (m.action >= T::num_rules + 2) {
                            return S::end_of_input(m.action);
                        }
                    }
                    if (m.action == T::num_rules + 2) {
                        return 0;  // the end-of-file action of start condition 0
                    }
                    st.fail(detail::no_action_found);
                }
                next = detail::run_action<S>(st, m.action, m.cp, m.held, scan, result);
                if (m.resumed && next == detail::step::scan_on) {
                    // A refill may have moved the buffer: everything is read again.
                    next = detail::step::read_again;
                }
            }
            if (next == detail::step::scan_on) {
                continue;
            }
            if (next == detail::step::leave) {
                return *result;
            }
            break;
        }
    }
}

// The token loop of the build's setting; each setting's lex lives in a namespace of its own, so
// that translation units built with either keep theirs in one program.
#if defined(TABLESCAN_REFERENCE_LOOP)
inline namespace lex_reference_loop {
template <scanner_definition S>
int lex()
{
    return reference_loop<S>();
}
}  // namespace lex_reference_loop
#else
inline namespace lex_fast_loop {
template <scanner_definition S>
int lex()
{
    return fast_loop<S>();
}
}  // namespace lex_fast_loop
#endif

}  // namespace tablescan

#endif
