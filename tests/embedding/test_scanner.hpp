// The scanner the embedding tests drive: wordtally's table set (rule 1 a run of ASCII letters,
// rule 2 any other byte, which counts newlines), actions that record each token on standard
// output, and an end-of-input hook that the test steers.
//
// The trace is written as the scan goes, so that a child process that ends through a fatal
// error still shows how far it got:
//   [abc]   a token of rule 1
//   < >     a token of rule 2; a newline shows as \n, a NUL as \0
//   $       a call of yywrap
#ifndef EMBEDDING_TEST_SCANNER_HPP
#define EMBEDDING_TEST_SCANNER_HPP

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "guarded_allocation.hpp"
#include "tablescan/internal.h"

namespace embedding {

// Whether tokens are written to the trace; a test that scans a great many clears it.
extern bool record_tokens;

// Runs after a token has been recorded; its result ends yylex with that value, or goes on.
// The default returns the rule number, so that each yylex call yields one token.
using token_hook = std::function<std::optional<int>(int rule)>;
extern token_hook on_token;

// Runs inside yywrap after "$" has been written; its result is yywrap's. The default returns 1.
extern std::function<int()> on_wrap;

// The scanner built with one runtime variant: its yylex and its input service. `retried` is
// the variant whose yylex is the program's yylex; `fatal` is reached only through these.
struct variant_ops {
    const char *name;
    int (*lex)();
    int (*input)();  // the variant's input service
};
extern const variant_ops retried;  // tablescan::interruption_is_retried
extern const variant_ops fatal;    // tablescan::interruption_is_fatal

// The input service of the variant whose yylex runs now (the retried one outside any yylex).
int input();

// Blocks the runtime has allocated through yyalloc and yyrealloc and not given back to yyfree.
using harness::live_blocks;

// k > 0: the k-th call of yyalloc or yyrealloc from now on fails, once; 0: none fails.
using harness::failing_allocation;

// Writes to the trace.
[[gnu::format(printf, 1, 2)]] void note(const char *format, ...);

// Calls lex until it returns 0.
void scan_all(int (*lex)() = retried.lex);

// A stream holding bytes, read from its start.
FILE *stream_of(std::string_view bytes);

// Buffer stack shape as "top/max".
std::string stack_shape();

}  // namespace embedding

#endif
