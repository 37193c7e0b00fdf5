// The failures of the runtime, provoked through the test scanner. A longjmp may leave any of
// these functions: none holds an object that needs destroying while it calls the runtime.
#include "fatal_cases.h"

#include <string>

#include <unistd.h>

#include "test_scanner.hpp"

namespace embedding {
namespace {

const std::string word_over_limit(YYLMAX, 'a');
// Each piece fits the limit on its own; with the text kept before it, the newline does not.
const std::string kept_comma_then_word = "," + std::string(YYLMAX - 2, 'a') + "\n";

void scan_stdin()
{
    scan_all();
}

// Every token is kept, so the word after the comma grows over the limit with it.
void scan_keeping_text()
{
    on_token = [](int) -> std::optional<int> {
        yy_keep_text();
        return std::nullopt;
    };
    scan_all();
}

// The end-of-file action of start condition 1, which the scanner does not have.
void end_in_unknown_start_condition()
{
    on_wrap = [] {
        yy_start = 3;
        return 1;
    };
    scan_all();
}

// A valid length cut below the scan position: the next refill finds the position past it.
void lose_the_end_of_buffer()
{
    yylex();
    yy_n_chars = 1;
    scan_all();
}

// A buffer of 4 bytes cannot hold the word and a byte more.
void overflow_small_buffer()
{
    yy_switch_to_buffer(yy_create_buffer(stdin, 4));
    scan_all();
}

void read_closed_input()
{
    close(STDIN_FILENO);
    scan_all();
}

// After the first token of a full memory buffer, there is no room in front of the scan position.
void push_back_at_start()
{
    yy_scan_string("a b");
    yylex();
    yyunput('x', yytext_ptr);
}

template <long k>
void first_scan_failing()
{
    failing_allocation = k;
    scan_all();
}

char region[] = "ab\n\0";  // with the terminating 0, the two sentinel bytes

template <long k>
void scan_buffer_failing()
{
    failing_allocation = k;
    yy_scan_buffer(region, sizeof region);
}

template <long k>
void scan_string_failing()
{
    failing_allocation = k;
    yy_scan_string("ab\n");
}

// The second memory buffer needs the stack of one entry grown.
void scan_second_string_failing_growth()
{
    yy_scan_string("a");
    failing_allocation = 3;
    yy_scan_string("b");
}

void scan_negative_length()
{
    yy_scan_bytes("x", -1);
}

void pop_empty_condition_stack()
{
    yy_push_condition(1);
    yy_pop_condition();
    yy_pop_condition();
}

void top_of_empty_condition_stack()
{
    yy_top_condition();
}

void begin_negative_condition()
{
    yy_begin_condition(-1);
}

void push_condition_too_large()
{
    yy_push_condition(INT32_MAX / 2 + 1);
}

// The first push allocates the stack.
void push_condition_failing()
{
    failing_allocation = 1;
    yy_push_condition(1);
}

constexpr const char *too_large = "token too large, exceeds YYLMAX";
constexpr const char *in_yylex = "out of dynamic memory in yylex()";
constexpr const char *in_stack = "out of dynamic memory in yyensure_buffer_stack()";
constexpr const char *in_create = "out of dynamic memory in yy_create_buffer()";
constexpr const char *in_scan_buffer = "out of dynamic memory in yy_scan_buffer()";
constexpr const char *in_scan_bytes = "out of dynamic memory in yy_scan_bytes()";

}  // namespace
}  // namespace embedding

using namespace embedding;

extern "C" const fatal_case fatal_cases[] = {
    {"a token over the limit", too_large, word_over_limit.c_str(), scan_stdin},
    {"a token over the limit with kept text", too_large, kept_comma_then_word.c_str(),
     scan_keeping_text},
    {"no action", "fatal scanner internal error--no action found", "ab\n",
     end_in_unknown_start_condition},
    {"the end of the buffer missed", "fatal scanner internal error--end of buffer missed",
     "abc def\n", lose_the_end_of_buffer},
    {"no room to read", "input buffer overflow, can't enlarge buffer", "abcdefgh\n",
     overflow_small_buffer},
    {"a failed read", "input in scanner failed", "ab\n", read_closed_input},
    {"push-back", "scanner push-back overflow", "", push_back_at_start},
    {"the state stack", in_yylex, "ab\n", first_scan_failing<1>},
    {"the first buffer stack", in_stack, "ab\n", first_scan_failing<2>},
    {"the first record", in_create, "ab\n", first_scan_failing<3>},
    {"the first record's array", in_create, "ab\n", first_scan_failing<4>},
    {"a memory record", in_scan_buffer, "", scan_buffer_failing<1>},
    {"the stack for a memory record", in_stack, "", scan_buffer_failing<2>},
    {"a copy of the bytes", in_scan_bytes, "", scan_string_failing<1>},
    {"the record over a copy", in_scan_buffer, "", scan_string_failing<2>},
    {"the stack for a copy", in_stack, "", scan_string_failing<3>},
    {"the stack grown for a copy", in_stack, "", scan_second_string_failing_growth},
    {"a negative length", "bad buffer in yy_scan_bytes()", "", scan_negative_length},
    {"a pop of an empty condition stack", "empty condition stack in yy_pop_condition()", "",
     pop_empty_condition_stack},
    {"the top of an empty condition stack", "empty condition stack in yy_top_condition()", "",
     top_of_empty_condition_stack},
    {"a negative condition", "bad start condition in yy_begin_condition()", "",
     begin_negative_condition},
    {"a condition too large for yy_start", "bad start condition in yy_push_condition()", "",
     push_condition_too_large},
    {"the condition stack", "out of dynamic memory in yy_push_condition()", "",
     push_condition_failing},
};
extern "C" const int fatal_case_count = sizeof fatal_cases / sizeof fatal_cases[0];
