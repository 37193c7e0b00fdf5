// The accessors, the teardown, and scanning again after the end of input or a teardown.
#include <gtest/gtest.h>

#include <cstring>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

TEST(Accessors, ShowTheStateBeforeTheFirstScanAfterItAndAfterATeardown)
{
    const outcome result = run_in_child(
        [] {
            note("null in %d out %d, line %d, debug %d\n", yyget_in() == nullptr,
                 yyget_out() == nullptr, yyget_lineno(), yyget_debug());
            yyset_debug(1);
            on_token = [](int rule) -> std::optional<int> {
                if (rule == 1) {
                    note("(text %d leng %d)",
                         yyget_text() == yytext && std::strcmp(yyget_text(), "x") == 0,
                         yyget_leng());
                }
                return rule;
            };
            scan_all();
            note("\nstandard in %d out %d, line %d\n", yyget_in() == stdin, yyget_out() == stdout,
                 yyget_lineno());
            yylex_destroy();
            note("null in %d out %d, line %d, debug %d", yyget_in() == nullptr,
                 yyget_out() == nullptr, yyget_lineno(), yyget_debug());
        },
        "x\n");
    EXPECT_EQ(result, normal("null in 1 out 1, line 1, debug 0\n"
                             "[x](text 1 leng 1)<\\n>$\n"
                             "standard in 1 out 1, line 2\n"
                             "null in 1 out 1, line 1, debug 1"));
}

TEST(Accessors, LineCountingGoesOnFromTheValueSet)
{
    const outcome result = run_in_child([] {
        yy_scan_string("\n\n");
        yyset_lineno(100);
        scan_all();
        note(" %d", yyget_lineno());
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("<\\n><\\n>$ 102"));
}

// A teardown with nothing allocated, and a second one in a row, only reset the variables.
TEST(Teardown, RepeatedTeardownsFreeNothingMore)
{
    const outcome result = run_in_child([] {
        note("%d ", yylex_destroy());
        yy_scan_string("ab");
        scan_all();
        note(" %d", yylex_destroy());
        note(" %d", yylex_destroy());
        note(" stack %d states %d live %ld", yy_buffer_stack == nullptr, yy_state_buf == nullptr,
             live_blocks);
    });
    EXPECT_EQ(result, normal("0 [ab]$ 0 0 stack 1 states 1 live 0"));
}

// Text kept by the last action before a teardown is not carried into the next scan.
TEST(Teardown, DropsKeptText)
{
    const outcome result = run_in_child([] {
        on_token = [](int) -> std::optional<int> {
            yy_keep_text();
            return std::nullopt;
        };
        yy_scan_string("first");
        scan_all();
        yylex_destroy();
        on_token = nullptr;
        yy_scan_string("second");
        scan_all();
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("[first]$[second]$"));
}

// Three records on the stack at the teardown are all freed (the sanitizer build checks it), and
// the next yylex sets the runtime up afresh on standard input or on a stream set after it.
TEST(Teardown, WithThreePushedRecordsThenAFreshScan)
{
    for (const bool on_stdin : {true, false}) {
        SCOPED_TRACE(on_stdin ? "standard input" : "a stream set after the teardown");
        const outcome result = run_in_child(
            [on_stdin] {
                FILE *first = stream_of("aa bb\n");
                FILE *second = stream_of("cc dd");
                FILE *third = stream_of("ee");
                FILE *after = stream_of("yy\n");
                yyset_in(first);
                yylex();
                yypush_buffer_state(yy_create_buffer(second, YY_DEFAULT_BUFFER_CAPACITY));
                yylex();
                yypush_buffer_state(yy_create_buffer(third, YY_DEFAULT_BUFFER_CAPACITY));
                yylex();
                yyset_lineno(50);
                note(" %s", stack_shape().c_str());
                note(" %d", yylex_destroy());
                note(" stack %d states %d in %d line %d live %ld ", yy_buffer_stack == nullptr,
                     yy_state_buf == nullptr, yyin == nullptr, yylineno, live_blocks);
                if (!on_stdin) {
                    yyset_in(after);
                }
                scan_all();
                note(" %s line %d reads the expected stream %d", stack_shape().c_str(), yylineno,
                     yyin == (on_stdin ? stdin : after));
                yylex_destroy();
                for (FILE *stream : {first, second, third, after}) {
                    std::fclose(stream);
                }
            },
            "zz\n");
        EXPECT_EQ(result,
                  normal(std::string("[aa][cc][ee] 2/9 0 stack 1 states 1 in 1 line 1 live 0 ") +
                         (on_stdin ? "[zz]" : "[yy]") +
                         "<\\n>$ 0/1 line 2 reads the expected stream 1"));
    }
}

// After the end of input on a stream, a further yylex scans the stream yyin then holds.
TEST(EndOfInput, AFurtherYylexScansTheStreamYyinPointsAtNow)
{
    const outcome result = run_in_child([] {
        FILE *first = stream_of("ab");
        FILE *second = stream_of("cd\n");
        yyset_in(first);
        scan_all();
        yyset_in(second);
        scan_all();
        note(" %d", yylex());
        yylex_destroy();
        std::fclose(first);
        std::fclose(second);
    });
    EXPECT_EQ(result, normal("[ab]$[cd]<\\n>$$ 0"));
}

// A refill never reads a null yyin: it takes it for a stream at its end. Two ways to get there:
// yywrap returning 0 on a memory buffer without naming a stream, and yyset_in(NULL).
TEST(EndOfInput, ARefillOnANullStreamMeetsTheEndOfInput)
{
    struct null_case {
        const char *name;
        void (*run)();
        const char *trace;
    };
    const null_case cases[] = {
        {"memory buffer restarted on no stream",
         [] {
             yy_scan_string("ab");
             on_wrap = [calls = 0]() mutable { return ++calls > 1 ? 1 : 0; };
             scan_all();
         },
         "[ab]$$"},
        {"yyin set to null in mid-scan",
         [] {
             FILE *stream = stream_of("ab cd");
             yyset_in(stream);
             yylex();
             yyset_in(nullptr);
             scan_all();
             std::fclose(stream);
         },
         "[ab]< >[cd]$"},
    };
    for (const null_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            c.run();
            note(" %d", yylex());
            yylex_destroy();
        });
        EXPECT_EQ(result, normal(c.trace + std::string("$ 0")));
    }
}

}  // namespace
}  // namespace embedding
