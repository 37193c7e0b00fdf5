/*
 * Runs the token loop over wordtally's tables for two runtime variants and traces the scan on
 * standard output. Each token passes through the action, which records it and then lets the test's
 * hook decide whether the loop returns. A pointer to the running variant, set around each loop,
 * lets input() reach the matching service from inside a hook.
 */
#include "test_scanner.hpp"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tablescan/token_loop.hpp"
#include "wordtally/wordtally_tables.hpp"

namespace embedding {

bool record_tokens = true;
token_hook on_token;
std::function<int()> on_wrap;

namespace {

const variant_ops *running = &retried;

void record_token(int rule)
{
    std::fputc(rule == 1 ? '[' : '<', stdout);
    // Counting by yyleng rather than stopping at a 0 byte keeps NULs inside a token in the trace.
    for (int i = 0; i < yyleng; ++i) {
        const char c = yytext[i];
        if (c == '\n') {
            std::fputs("\\n", stdout);
        } else if (c == '\0') {
            std::fputs("\\0", stdout);
        } else {
            std::fputc(c, stdout);
        }
    }
    std::fputc(rule == 1 ? ']' : '>', stdout);
}

template <bool retry_interrupted>
struct test_scanner {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant =
        retry_interrupted ? tablescan::interruption_is_retried : tablescan::interruption_is_fatal;

    static std::optional<int> action(int rule)
    {
        if (record_tokens) {
            record_token(rule);
        }
        if (on_token) {
            return on_token(rule);
        }
        return rule;
    }
};

// Runs one variant's token loop with that variant's input service in force.
template <bool retry_interrupted>
int lex_as(const variant_ops &ops)
{
    // The outer variant is put back on return, so a hook that starts a nested scan still gets its
    // own input service afterwards.
    const variant_ops *const outer = running;
    running = &ops;
    const int result = tablescan::lex<test_scanner<retry_interrupted>>();
    running = outer;
    return result;
}

}  // namespace

// Goes through the extern "C" yylex, which itself calls lex_as<true>, so both entries set
// `running`.
const variant_ops retried{"retried", [] { return yylex(); },
                          [] { return tablescan::input<test_scanner<true>>(); }};
const variant_ops fatal{"fatal", [] { return lex_as<false>(fatal); },
                        [] { return tablescan::input<test_scanner<false>>(); }};

int input()
{
    return running->input();
}

void note(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
}

void scan_all(int (*lex)())
{
    while (lex() != 0) {
    }
}

FILE *stream_of(std::string_view bytes)
{
    FILE *stream = std::tmpfile();
    // Empty bytes skip fwrite, as a default string_view's data is null; a short write aborts.
    if (stream == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())) {
        std::abort();
    }
    std::rewind(stream);
    return stream;
}

std::string stack_shape()
{
    return std::to_string(yy_buffer_stack_top) + "/" + std::to_string(yy_buffer_stack_max);
}

}  // namespace embedding

extern "C" int yylex(void)
{
    return embedding::lex_as<true>(embedding::retried);
}

extern "C" int yywrap(void)
{
    std::fputc('$', stdout);
    return embedding::on_wrap ? embedding::on_wrap() : 1;
}
