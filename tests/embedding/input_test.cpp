// The services for rule actions that work past the automaton: input and yyunput.
#include <gtest/gtest.h>

#include <string>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

// Runs `act` in the action of the first token only.
void on_first_token(std::function<void()> act)
{
    on_token = [act = std::move(act), done = false](int rule) mutable -> std::optional<int> {
        if (!done) {
            done = true;
            act();
        }
        return rule;
    };
}

// Room for push-back is made only once the scan position reaches index 0 or 1, and only by the
// free space behind the valid bytes: i - 1 + (capacity - valid bytes) pushes from index i.
TEST(PushBack, FillsTheRoomInFrontOfTheScanPositionThenOverflows)
{
    struct push_back_case {
        const char *name;
        bool from_stream;  // a 16384-byte buffer on a stream, else a memory buffer
        std::string bytes;
        const char *first_token;  // the token whose action pushes
        int pushes;               // pushes that succeed
    };
    const push_back_case cases[] = {
        {"100 bytes read into 16384, position 1", true, "#" + std::string(99, 'x'), "<#>", 16284},
        {"memory buffer, position 5", false, "abcde fgh", "[abcde]", 4},
        {"memory buffer, position 1", false, "# x", "<#>", 0},
    };
    for (const push_back_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            if (c.from_stream) {
                yyset_in(stream_of(c.bytes));
            } else {
                yy_scan_bytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
            }
            on_first_token([&c] {
                for (int i = 0; i < c.pushes; ++i) {
                    yyunput('p', yytext_ptr);
                }
                note(" %d pushed\n", c.pushes);
                yyunput('p', yytext_ptr);
                note("pushed once more");
            });
            yylex();
        });
        EXPECT_EQ(result, fatal_error(c.first_token + std::string(" ") + std::to_string(c.pushes) +
                                          " pushed\n",
                                      "scanner push-back overflow"));
    }
}

// input takes bytes past the automaton, a NUL among them, and reports the end of input with the
// variant's end value; it calls yywrap there, and the next scan meets the end again.
TEST(Input, ReturnsANulAsZeroAndTheEndAsTheVariantsEndValue)
{
    struct variant_case {
        const variant_ops *variant;
        const char *end;  // what input returns at the end of input
    };
    for (const variant_case &c : {variant_case{&retried, "0"}, variant_case{&fatal, "-1"}}) {
        const variant_ops *variant = c.variant;
        for (const bool from_stream : {true, false}) {
            SCOPED_TRACE(std::string(variant->name) + (from_stream ? ", stream" : ", memory"));
            const outcome result = run_in_child([variant, from_stream] {
                FILE *stream = from_stream ? stream_of({"a\0b", 3}) : nullptr;
                if (from_stream) {
                    yyset_in(stream);
                } else {
                    yy_scan_bytes("a\0b", 3);
                }
                on_first_token([] {
                    for (int i = 0; i < 3; ++i) {
                        note(" %d", input());
                    }
                });
                scan_all(variant->lex);
                yylex_destroy();
                if (stream != nullptr) {
                    std::fclose(stream);
                }
            });
            EXPECT_EQ(result, normal("[a] 0 98$ " + std::string(c.end) + "$"));
        }
    }
}

// At the end of a memory buffer that the scan has finished, input leaves the scan position on
// the sentinel however often it is called; scanning then still meets the end of input.
TEST(Input, AtTheEndOfAMemoryBufferStaysOnItsSentinel)
{
    const outcome result = run_in_child([] {
        yy_buffer_state *buffer = yy_scan_string("ab");
        scan_all();
        for (int i = 0; i < 3; ++i) {
            note(" %d at %td", input(), yy_c_buf_p - buffer->chars);
        }
        note(" %d", yylex());
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("[ab]$$ 0 at 2$ 0 at 2$ 0 at 2$ 0"));
}

// input raises yylineno for a newline it returns and yyunput lowers it for a pushed newline, so
// that reading a byte and pushing it back changes nothing; the token loop then counts it once.
// yyunput stores the low 8 bits of its argument, but only the value 10 itself is a newline.
TEST(Input, InputAndPushBackKeepTheLineCountRight)
{
    const outcome result = run_in_child([] {
        yy_scan_string("a\nb");
        on_token = [](int rule) -> std::optional<int> {
            if (yytext[0] == 'a') {
                const int c = input();
                note(" %d line %d", c, yylineno);
                yyunput(c, yytext_ptr);
                note(" line %d", yylineno);
            } else if (yytext[0] == 'b') {
                yyunput(256 + '\n', yytext_ptr);
                note(" line %d", yylineno);
            }
            return rule;
        };
        scan_all();
        note(" line %d", yylineno);
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("[a] 10 line 2 line 1<\\n>[b] line 2<\\n>$ line 3"));
}

// The second push finds the scan position at index 1 and moves the valid bytes to the end of
// the array; the scan goes on over the pushed bytes and then the moved ones.
TEST(PushBack, PushedBytesAreScannedNextAsOneToken)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of("ab cd");
        yyset_in(stream);
        on_first_token([] {
            yyunput('z', yytext_ptr);
            yyunput(256 + 'y', yytext_ptr);
            yyunput('x', yytext_ptr);
        });
        scan_all();
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result, normal("[ab][xyz]< >[cd]$"));
}

// yywrap returning 0 lets scanning go on: with the stream it pointed yyin at, or with the
// buffer it switched to. Both the token loop and input honour it.
TEST(EndOfInput, YywrapReturningZeroGoesOnWithANewStreamOrASwitchedBuffer)
{
    struct wrap_case {
        const char *name;
        bool in_input;  // the end is met by input in the first token's action
        bool switches;  // yywrap switches to a memory buffer, else points yyin at a stream
        const char *trace;
    };
    const wrap_case cases[] = {
        {"token loop, new stream", false, false, "[ab]$[cd]$"},
        {"token loop, switched buffer", false, true, "[ab]$[cd]$"},
        {"input, new stream", true, false, "[ab]$ 99 100$ 0$"},
        {"input, switched buffer", true, true, "[ab]$ 99 100$ 0$"},
    };
    for (const wrap_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            FILE *first = stream_of("ab");
            FILE *second = stream_of("cd");
            yy_buffer_state *set_aside = nullptr;
            yyset_in(first);
            on_wrap = [&c, &set_aside, second, calls = 0]() mutable {
                if (++calls > 1) {
                    return 1;
                }
                if (c.switches) {
                    set_aside = yy_current_buffer();
                    yy_scan_string("cd");
                } else {
                    yyin = second;
                }
                return 0;
            };
            if (c.in_input) {
                on_first_token([] {
                    for (int i = 0; i < 3; ++i) {
                        note(" %d", input());
                    }
                });
            }
            scan_all();
            yy_delete_buffer(set_aside);
            yylex_destroy();
            std::fclose(first);
            std::fclose(second);
        });
        EXPECT_EQ(result, normal(c.trace));
    }
}

// input does not clear the switch flag before it calls yywrap, so a switch made before the call
// counts as one made by yywrap: the memory buffer switched to is not restarted on the stream
// yywrap names, and input meets its end again.
TEST(EndOfInput, ASwitchMadeBeforeInputCountsForItsYywrap)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of("cd");
        yy_buffer_state *finished = yy_scan_string("ab");
        scan_all();
        yy_buffer_state *other = yy_scan_string("x");
        yy_switch_to_buffer(finished);
        on_wrap = [stream, calls = 0]() mutable {
            yyin = stream;
            return ++calls > 1 ? 1 : 0;
        };
        note(" %d", input());
        yy_delete_buffer(other);
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result, normal("[ab]$$$ 0"));
}

// An action that pushes a buffer on a stream and reads past its first refill with input: the
// second refill keeps the bytes input took as pending text, and the scan then goes on over the
// rest of the stream as over any other buffer.
TEST(Input, ReadsAcrossTwoRefillsOfABufferPushedInTheAction)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of(std::string(9000, ' ') + "tail\n");
        yy_scan_string("a b");
        on_first_token([stream] {
            yypush_buffer_state(yy_create_buffer(stream, YY_DEFAULT_BUFFER_CAPACITY));
            int taken = 0;
            while (taken < 8200 && input() == ' ') {
                ++taken;
            }
            note("(took %d)", taken);
        });
        scan_all();
        yylex_destroy();
        std::fclose(stream);
    });
    std::string blanks;
    for (int i = 0; i < 800; ++i) {
        blanks += "< >";
    }
    EXPECT_EQ(result, normal("[a](took 8200)" + blanks + "[tail]<\\n>$"));
}

// input and yyunput called before any buffer is current make one on yyin first, as yylex does;
// a newline that input returns then counts a line too.
TEST(Input, WithNoCurrentBufferMakesOneOnYyin)
{
    struct no_buffer_case {
        const char *name;
        const char *bytes;
        void (*act)();
        const char *trace;
    };
    const no_buffer_case cases[] = {
        {"input", "xy", [] { note("%c ", input()); }, "x [y]$"},
        {"input of a newline", "\nxy",
         [] {
             const int c = input();
             note("%d line %d ", c, yylineno);
         },
         "10 line 2 [xy]$"},
        {"yyunput", "xy", [] { yyunput('q', nullptr); }, "[qxy]$"},
    };
    for (const no_buffer_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            FILE *stream = stream_of(c.bytes);
            yyset_in(stream);
            c.act();
            scan_all();
            yylex_destroy();
            std::fclose(stream);
        });
        EXPECT_EQ(result, normal(c.trace));
    }
}

// input called before the runtime is set up, on a buffer made current then, at process start or
// after a teardown: the bytes it takes are gone from the scan that follows, an ordinary byte, a
// newline (which counts a line) and a byte below it alike.
TEST(Input, BeforeTheSetUpTakesBytesOfTheCurrentBuffer)
{
    struct before_set_up_case {
        const char *name;
        const char *bytes;
        int takes;
        bool after_teardown;
        const char *trace;
    };
    const before_set_up_case cases[] = {
        {"ordinary bytes", "xyz w", 2, false, "120 121 line 1 [z]< >[w]$"},
        {"a newline", "x\nz", 2, false, "120 10 line 2 [z]$"},
        {"a tab", "x\tz", 2, false, "120 9 line 1 [z]$"},
        {"ordinary bytes after a teardown", "xyz w", 2, true, "120 121 line 1 [z]< >[w]$"},
    };
    for (const before_set_up_case &c : cases) {
        SCOPED_TRACE(c.name);
        const outcome result = run_in_child([&c] {
            if (c.after_teardown) {
                yy_scan_string("first");
                scan_all();
                yylex_destroy();
            }
            yy_scan_string(c.bytes);
            for (int i = 0; i < c.takes; ++i) {
                note("%d ", input());
            }
            note("line %d ", yylineno);
            scan_all();
            yylex_destroy();
        });
        EXPECT_EQ(result, normal(c.after_teardown ? "[first]$" + std::string(c.trace) : c.trace));
    }
}

}  // namespace
}  // namespace embedding
