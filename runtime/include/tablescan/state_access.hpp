// Where a scanner's state lives. The token loop, character input and the buffer operations are
// written once over a state access: a small value whose members name the variables of one
// scanner's state, the steps of its buffer operations that the loop calls out of line, and its
// way out on a failure.
//
// process_wide is the access of the process-wide interface (scanner.h): its members return the
// named variables themselves, so the compiler sees their fixed addresses, and its steps are the
// C functions of the runtime library. A scanner object (scanner.hpp) has an access of its own
// over its members.
//
// What an access provides (St below stands for its type):
//   char *text()                 yytext: the token text, kept text first
//   int32_t &leng()              yyleng
//   int32_t text_capacity()      the bytes text() holds, its terminating 0 included
//   FILE *&in(), *&out()         yyin, yyout
//   int32_t &lineno()            yylineno
//   char *&text_ptr(), *&c_buf_p(); char &hold_char(); int32_t &n_chars(), &init(), &start(),
//   &did_buffer_switch_on_eof(), *&state_buf(), *&state_ptr(), &lp(), &more_offset(),
//   &prev_more_offset(); yy_buffer_state **&buffer_stack(); uint32_t &buffer_stack_top(),
//   &buffer_stack_max()          the variables of internal.h of the same names
//   yy_buffer_state *current_buffer()
//   int32_t state_stack_entries()   the entries the state stack holds
//   enter_scanner(), get_next_buffer(retry), restart(stream): the steps of internal.h
//   int wrap()                   yywrap
//   [[noreturn]] fail(message)   an unrecoverable condition
//   St::fixed_limits             true: a token longer than the text holds ends the scan, and
//                                a buffer does not grow; false: both grow (grow_text(bytes))
//   St::tracks_columns           true: column() is kept, and mark_token_start() notes the
//                                scan position as the current match's start
//   St::stack_holds_buffer       true: the state stack holds a walk over every byte of the
//                                current buffer, so no walk tests for its end
//   St::kept_read_after_walk     true: a match reads more_offset() again after its walk, in
//                                place of holding the kept text's length in a register
#ifndef TABLESCAN_STATE_ACCESS_HPP
#define TABLESCAN_STATE_ACCESS_HPP

#include <cstdint>
#include <cstdio>

#include "internal.h"

namespace tablescan {

// The process-wide scanner: the named variables of scanner.h and internal.h.
struct process_wide {
    static constexpr bool fixed_limits = true;
    static constexpr bool tracks_columns = false;
    static constexpr bool stack_holds_buffer = false;
    static constexpr bool kept_read_after_walk = false;

    [[gnu::always_inline]] static char *text() { return yytext; }
    [[gnu::always_inline]] static int32_t &leng() { return yyleng; }
    [[gnu::always_inline]] static constexpr int32_t text_capacity() { return YYLMAX; }
    [[gnu::always_inline]] static FILE *&in() { return yyin; }
    [[gnu::always_inline]] static FILE *&out() { return yyout; }
    [[gnu::always_inline]] static int32_t &lineno() { return yylineno; }
    [[gnu::always_inline]] static char *&text_ptr() { return yytext_ptr; }
    [[gnu::always_inline]] static char *&c_buf_p() { return yy_c_buf_p; }
    [[gnu::always_inline]] static char &hold_char() { return yy_hold_char; }
    [[gnu::always_inline]] static int32_t &n_chars() { return yy_n_chars; }
    [[gnu::always_inline]] static int32_t &init() { return yy_init; }
    [[gnu::always_inline]] static int32_t &start() { return yy_start; }
    [[gnu::always_inline]] static int32_t &did_buffer_switch_on_eof()
    {
        return yy_did_buffer_switch_on_eof;
    }
    [[gnu::always_inline]] static int32_t *&state_buf() { return yy_state_buf; }
    [[gnu::always_inline]] static int32_t *&state_ptr() { return yy_state_ptr; }
    [[gnu::always_inline]] static int32_t &lp() { return yy_lp; }
    [[gnu::always_inline]] static int32_t &more_offset() { return yy_more_offset; }
    [[gnu::always_inline]] static int32_t &prev_more_offset() { return yy_prev_more_offset; }
    [[gnu::always_inline]] static yy_buffer_state **&buffer_stack() { return yy_buffer_stack; }
    [[gnu::always_inline]] static uint32_t &buffer_stack_top() { return yy_buffer_stack_top; }
    [[gnu::always_inline]] static uint32_t &buffer_stack_max() { return yy_buffer_stack_max; }
    [[gnu::always_inline]] static yy_buffer_state *current_buffer() { return yy_current_buffer(); }
    [[gnu::always_inline]] static constexpr int32_t state_stack_entries()
    {
        return YY_STATE_STACK_ENTRIES;
    }

    static void enter_scanner() { yy_enter_scanner(); }
    static int32_t get_next_buffer(bool retry_interrupted)
    {
        return yy_get_next_buffer(retry_interrupted ? 1 : 0);
    }
    static void restart(FILE *stream) { yyrestart(stream); }
    static int wrap() { return yywrap(); }
    [[noreturn]] static void fail(const char *message) { yy_fatal_error(message); }
    // Never called: the text does not grow.
    static void grow_text(std::int64_t) {}
};

}  // namespace tablescan

#endif
