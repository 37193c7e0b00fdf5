/* The runtime's C headers, wordtally's counters and the support library's header, compiled as
 * strict C11: the declarations must be valid C, their types must be what a C caller sees, and a
 * C main must link against a C++ scanner and the runtime. It then scans a string with
 * wordtally's scanner through those declarations.
 *
 * The initialisers below take the address of every function and variable of the headers, each
 * in a pointer of exactly the declared type, so that a declaration C cannot use, or one the
 * libraries do not define, stops the build. Left out: yy_grow_state_stack and yy_state_buf_max,
 * which internal.h declares and nothing defines. */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "programs/wordtally/counters.h"
#include "tablescan/buffer.h"
#include "tablescan/filter_arguments.h"
#include "tablescan/finish_output.h"
#include "tablescan/internal.h"
#include "tablescan/scanner.h"

/* Drives a scanner and its runtime through tables of pointers and checks their state at successive
   stages of one run. The struct spells out the signatures, runtime fills them in, and file-scope
   pointers do the same for the variables. main works in a fixed order: it reads the initial values
   before anything has been scanned, scans one string into a temporary stream, reads that stream
   back, moves between conditions and destroys the scanner. The stages share the libraries' global
   state, so a check moved to another stage would see other values. Failures are counted in expect
   and turned into the exit status at the end. */
struct entry_points {
    int (*lex)(void);
    int (*wrap)(void);
    void (*echo)(void);
    void (*keep_text)(void);
    void (*unput)(int32_t, char *);
    void (*fatal_error)(const char *);
    /* A function that takes a handler and returns a pointer of the same handler type. */
    void (*(*set_fatal_handler)(void (*)(const char *)))(const char *);
    int32_t (*get_lineno)(void);
    FILE *(*get_in)(void);
    FILE *(*get_out)(void);
    int32_t (*get_leng)(void);
    char *(*get_text)(void);
    int32_t (*get_debug)(void);
    void (*set_lineno)(int32_t);
    void (*set_in)(FILE *);
    void (*set_out)(FILE *);
    void (*set_debug)(int32_t);
    int (*destroy)(void);
    yy_buffer_state *(*create_buffer)(FILE *, int32_t);
    void (*flush_buffer)(yy_buffer_state *);
    void (*restart)(FILE *);
    void (*switch_to_buffer)(yy_buffer_state *);
    void (*delete_buffer)(yy_buffer_state *);
    void (*push_buffer_state)(yy_buffer_state *);
    void (*pop_buffer_state)(void);
    /* The size is unsigned here but signed in scan_bytes below; a pointer assigned from a function
       of the other type would violate a C constraint. */
    yy_buffer_state *(*scan_buffer)(char *, uint32_t);
    yy_buffer_state *(*scan_bytes)(const char *, int32_t);
    yy_buffer_state *(*scan_string)(const char *);
    void *(*allocate)(size_t);
    void *(*reallocate)(void *, size_t);
    void (*release)(void *);
    void (*enter_scanner)(void);
    void (*init_buffer)(yy_buffer_state *, FILE *);
    void (*load_buffer_state)(void);
    void (*ensure_buffer_stack)(void);
    int32_t (*get_next_buffer)(int);
    void (*copy_bytes)(char *, const char *, int32_t);
    int32_t (*text_length)(const char *);
    yy_buffer_state *(*current_buffer)(void);
    yy_buffer_state *(*get_current_buffer)(void);
    void (*stop_on_write_error)(void);
    void (*prepare_output)(void);
    int (*finish_output)(void);
    int (*filter_arguments)(int, char **);
    void (*begin_condition)(int);
    int (*current_condition)(void);
    void (*push_condition)(int);
    void (*pop_condition)(void);
    int (*top_condition)(void);
    int (*condition_depth)(void);
};

/* Designated initialisers tie each function to its member by name, so members can be reordered;
   one left out would silently be a null pointer. */
static const struct entry_points runtime = {
    .lex = yylex,
    .wrap = yywrap,
    .echo = yy_echo,
    .keep_text = yy_keep_text,
    .unput = yyunput,
    .fatal_error = yy_fatal_error,
    .set_fatal_handler = yyset_fatal_handler,
    .get_lineno = yyget_lineno,
    .get_in = yyget_in,
    .get_out = yyget_out,
    .get_leng = yyget_leng,
    .get_text = yyget_text,
    .get_debug = yyget_debug,
    .set_lineno = yyset_lineno,
    .set_in = yyset_in,
    .set_out = yyset_out,
    .set_debug = yyset_debug,
    .destroy = yylex_destroy,
    .create_buffer = yy_create_buffer,
    .flush_buffer = yy_flush_buffer,
    .restart = yyrestart,
    .switch_to_buffer = yy_switch_to_buffer,
    .delete_buffer = yy_delete_buffer,
    .push_buffer_state = yypush_buffer_state,
    .pop_buffer_state = yypop_buffer_state,
    .scan_buffer = yy_scan_buffer,
    .scan_bytes = yy_scan_bytes,
    .scan_string = yy_scan_string,
    .allocate = yyalloc,
    .reallocate = yyrealloc,
    .release = yyfree,
    .enter_scanner = yy_enter_scanner,
    .init_buffer = yy_init_buffer,
    .load_buffer_state = yy_load_buffer_state,
    .ensure_buffer_stack = yyensure_buffer_stack,
    .get_next_buffer = yy_get_next_buffer,
    .copy_bytes = yy_strncpy,
    .text_length = yy_strlen,
    .current_buffer = yy_current_buffer,
    .get_current_buffer = yyget_current_buffer,
    .stop_on_write_error = yy_stop_on_write_error,
    .prepare_output = yy_prepare_output,
    .finish_output = yy_finish_output,
    .filter_arguments = yy_filter_arguments,
    .begin_condition = yy_begin_condition,
    .current_condition = yy_current_condition,
    .push_condition = yy_push_condition,
    .pop_condition = yy_pop_condition,
    .top_condition = yy_top_condition,
    .condition_depth = yy_condition_depth,
};

/* The order matters: main reads yylineno as entry 1 and yy_start as entry 5, so new variables
   belong at the end. */
static int32_t *const int32_variables[] = {
    &yyleng,
    &yylineno,
    &yy_debug_flag,
    &yy_n_chars,
    &yy_init,
    &yy_start,
    &yy_did_buffer_switch_on_eof,
    &yy_lp,
    &yy_more_offset,
    &yy_prev_more_offset,
};
/* A static initialiser must be constant, so this relies on yytext being an array, whose address is
   fixed; the value of a pointer variable would not do. */
static char *const text = yytext;
static char *const hold_char = &yy_hold_char;
static char **const positions[] = {&yytext_ptr, &yy_c_buf_p};
static FILE **const streams[] = {&yyin, &yyout};
static int32_t **const state_stack[] = {&yy_state_buf, &yy_state_ptr};
/* yy_buffer_stack is itself a pointer to buffer pointers, so its address has three levels, and
   *buffer_stack is the stack pointer that main compares with NULL. */
static yy_buffer_state ***const buffer_stack = &yy_buffer_stack;
static uint32_t *const buffer_stack_bounds[] = {&yy_buffer_stack_top, &yy_buffer_stack_max};
static int64_t *const counters[] = {&num_words, &num_chars};
static const char *const description = yy_filter_description;

static int failures = 0;

/* Reports a failed check and carries on, so one run shows all the failures it reaches; main looks
   at the count only after the last check. */
static void expect(int holds, const char *what)
{
    if (!holds) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    /* Four bytes with the terminating zero: comma, space and newline are what remains of the input
       once the two words are taken out. */
    static const char copied[] = ", \n";
    char written[sizeof copied] = {0};
    FILE *const out = tmpfile();
    yy_buffer_state *buffer;
    /* A writable array, because argv-style entries are plain char pointers and a string literal
       must not be modified. */
    char name[] = "c_interface";
    char *no_arguments[] = {name, NULL};

    /* If yytext were declared as a pointer, sizeof would give the size of a pointer instead of
       YYLMAX. */
    expect(sizeof yytext == YYLMAX && text == yytext, "yytext is an array of YYLMAX bytes");
    expect(*int32_variables[1] == 1 && *int32_variables[5] == 0,
           "yylineno starts at 1, yy_start at 0"); /* entries 1 and 5 */
    expect(*positions[0] == NULL && *positions[1] == NULL && *state_stack[0] == NULL &&
               *buffer_stack == NULL && runtime.current_buffer() == NULL,
           "no buffer and no state stack before the first scan");
    expect(*hold_char == 0 && *buffer_stack_bounds[0] == 0,
           "the held byte and the stack top are 0");
    expect(*counters[0] == 0 && *counters[1] == 0, "the counters start at 0");
    expect(runtime.filter_arguments(1, no_arguments) == -1 && description[0] != '\0',
           "no arguments: the filter scans; a description is there");
    /* The remaining checks need a stream that can be read back, so the run ends here with status 1
       whatever the count is. */
    if (out == NULL) {
        perror("tmpfile");
        return 1;
    }

    /* Set before the scan, so that the copied bytes land in the temporary file and not on standard
       output. */
    runtime.set_out(out);
    buffer = runtime.scan_string("hello, world\n");
    expect(buffer != NULL && runtime.current_buffer() == buffer, "the string's buffer is current");
    /* A single call is enough: it has to run through the whole string before returning 0, as the
       counts checked next show. */
    expect(runtime.lex() == 0, "yylex returns 0 at the end of the string");
    /* "hello" and "world" give 5 + 5 = 10 letters; the comma, the space and the newline are not
       counted. */
    expect(num_words == 2 && num_chars == 10, "2 words of 10 letters");
    expect(runtime.get_lineno() == 2, "one newline counted");
    expect(*streams[1] == out && runtime.get_out() == out, "yyout is the stream set");

    /* A stream open for update needs a repositioning call between writing and reading; rewind also
       writes out what is still buffered. */
    rewind(out);
    /* Asks for 4 bytes and expects 3, so an extra byte of output would be noticed. The fourth byte
       of written then keeps its initial zero, which matches the terminator of copied. */
    expect(fread(written, 1, sizeof written, out) == sizeof copied - 1 &&
               memcmp(written, copied, sizeof copied) == 0,
           "the bytes between the words are copied");
    fclose(out);
    /* Until this call yyout still refers to the closed stream, so nothing that might write may
       come between the two lines. */
    runtime.set_out(stdout);

    /* The push saves condition 0 and enters 2; begin then replaces 2 with 3 without touching the
       stack, which leaves 0 on top at depth 1. */
    runtime.push_condition(2);
    runtime.begin_condition(3);
    expect(runtime.current_condition() == 3 && runtime.top_condition() == 0 &&
               runtime.condition_depth() == 1,
           "a push saves the condition, begin switches it");
    runtime.pop_condition();
    /* Condition 0 shows up as 1 in yy_start, whereas the 0 seen before the first scan meant that
       no condition had been set. */
    expect(runtime.current_condition() == 0 && yy_start == 1, "a pop begins the saved condition");
    /* Leaves one condition saved, so that the depth of 0 checked after destroy cannot be left over
       from the pop above. */
    runtime.push_condition(1);
    expect(runtime.destroy() == 0 && *buffer_stack == NULL && *state_stack[0] == NULL,
           "yylex_destroy frees the buffer stack and the state stack");
    expect(yy_condition_stack == NULL && runtime.condition_depth() == 0,
           "yylex_destroy frees the condition stack");
    if (failures != 0) {
        fprintf(stderr, "%d failed, words %" PRId64 ", letters %" PRId64 "\n", failures, num_words,
                num_chars);
        return 1;
    }
    /* Reached only when no check failed, so the result of finishing the output becomes the exit
       status. */
    return runtime.finish_output();
}
