// The condition stack, through comments that nest: "(*" saves the condition it is met in and
// enters the comment condition, "*)" goes back to the saved one. The process-wide scanner and
// a scanner object scan the same bytes alike; an unbalanced "*)", a stack deeper than an
// object's cap and the stack's teardown are held too.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "process.hpp"
#include "tablescan/rules.hpp"
#include "tablescan/scanner_object.hpp"
#include "tablescan/start_condition.hpp"
#include "tablescan/token_loop.hpp"

namespace {

// Builds one table set from a small rule list and drives it through two scanners whose actions
// write the same kind of trace, so that their behaviour compares as plain strings. The trace is a
// global that both scan functions clear first. Scans with the process-wide scanner run in a child
// process, since its failures end the process and its stack is global; the child hands its trace
// back through standard output. The scanner object runs in the test itself and reports failures as
// exceptions.
struct nested_rules {
    static constexpr std::array<tablescan::rules::condition, 1> conditions = {{{"comment", true}}};
    // open and close carry "*" and so match in every condition: an open can nest, and a stray
    // close outside a comment reaches its action. body takes "(" and "*" one at a time, so the
    // two-character delimiters win as the longer match: "(**)" is open, then close.
    static constexpr std::array<tablescan::named_rule, 5> rules = {{
        {"open", "\"(*\"", "*"},
        {"close", "\"*)\"", "*"},
        {"body", "[^(*]+|[(*]", "comment"},
        {"word", "[a-z]+"},
        {"blank", "[ \\n]+"},
    }};
};

using tables = tablescan::rule_tables<nested_rules>;
constexpr int open_rule = tables::rule("open");
constexpr int close_rule = tables::rule("close");
constexpr int word_rule = tables::rule("word");
constexpr int comment = tables::condition("comment");
// The action number for input that ends inside a comment. Input ending in another condition gives
// a different number, and the end_of_input functions then add nothing to the trace.
constexpr int unfinished_comment = tables::num_rules + 2 + comment;

// What both scanners write: each word outside comments, each comment's depth as it opens and
// closes, and a comment still open at the end.
std::string trace;

// The depth is the one after the push or pop: an open shows the level it enters, a close the level
// it returns to, so "(* (* *) *)" gives "(1 (2 )1 )0 ". Words ignore the depth, and other rules
// leave no trace.
void note_token(int rule, std::string_view text, int depth)
{
    if (rule == word_rule) {
        trace += std::string(text) + " ";
    } else if (rule == open_rule || rule == close_rule) {
        trace += (rule == open_rule ? "(" : ")") + std::to_string(depth) + " ";
    }
}

struct process_wide_scanner {
    using tables = ::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    // No rule returns a value, so a scan runs on until end_of_input gives 0.
    static std::optional<int> action(int rule)
    {
        if (rule == open_rule) {
            tablescan::push_condition(comment);
        } else if (rule == close_rule) {
            // On an empty stack this ends the process with status 2, so note_token is not reached.
            tablescan::pop_condition();
        }
        note_token(rule, {yytext, static_cast<std::size_t>(yyleng)}, tablescan::condition_depth());
        return std::nullopt;
    }

    static int end_of_input(int action)
    {
        if (action == unfinished_comment) {
            trace += "unfinished at depth " + std::to_string(tablescan::condition_depth());
        }
        return 0;
    }
};

// The object's actions, one per rule and the catch-all.
void object_open(tablescan::scan_context &s)
{
    s.push_condition(comment);
    note_token(open_rule, s.text(), s.condition_depth());
}

void object_close(tablescan::scan_context &s)
{
    s.pop_condition();
    note_token(close_rule, s.text(), s.condition_depth());
}

struct object_scanner {
    using tables = ::tables;
    // Actions are matched to rules by position: open, close, body, word, blank, then the
    // catch-all. A change in the order of nested_rules has to be made here too.
    static constexpr auto rules = tablescan::rule_actions(
        object_open, object_close, [] {},
        [](tablescan::scan_context &s) { note_token(word_rule, s.text(), 0); }, [] {}, [] {});
    // No context is passed in here, so the depth can't be read; scan_object appends it after the
    // scan.
    static int end_of_input(int action)
    {
        if (action == unfinished_comment) {
            trace += "unfinished";
        }
        return 0;
    }
};

std::string scan_process_wide(const std::string &bytes)
{
    trace.clear();
    // Takes a C string, so input with a zero byte would be cut off there.
    yy_scan_string(bytes.c_str());
    while (tablescan::lex<process_wide_scanner>() != 0) {
    }
    // Frees the buffer and the condition stack, which still holds entries if a comment was left
    // open. The first test checks for this right after the call.
    yylex_destroy();
    return trace;
}

std::string scan_object(const std::string &bytes)
{
    trace.clear();
    tablescan::scanner<object_scanner> s{std::string_view(bytes)};
    s.scan();
    // The stack keeps its entries after the scan, so the depth of an unfinished comment can still
    // be read and the text made equal to the process-wide scanner's.
    if (trace.ends_with("unfinished")) {
        trace += " at depth " + std::to_string(s.context().condition_depth());
    }
    return trace;
}

// nested(2) is "a (* x (* x *) *) b".
std::string nested(int depth)
{
    std::string bytes = "a ";
    for (int i = 0; i < depth; ++i) {
        bytes += "(* x ";
    }
    for (int i = 0; i < depth; ++i) {
        bytes += "*) ";
    }
    return bytes + "b";
}

// The trace expected for nested(depth). Closes count down from depth - 1 because they are noted
// after the pop: nested_trace(2) is "a (1 (2 )1 )0 b ".
std::string nested_trace(int depth)
{
    std::string expected = "a ";
    for (int i = 1; i <= depth; ++i) {
        expected += "(" + std::to_string(i) + " ";
    }
    for (int i = depth - 1; i >= 0; --i) {
        expected += ")" + std::to_string(i) + " ";
    }
    return expected + "b ";
}

TEST(condition_stack, comments_nest_alike_in_both_scanners)
{
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"a (* b *) c", "a (1 )0 c "},
        {"a (* b (* c *) d *) e", "a (1 (2 )1 )0 e "},
        {"(**)(*(**)*)x", "(1 )0 (1 (2 )1 )0 x "},
        // Deeper than the stack's first allocation: it grows, and each level comes back.
        {nested(100), nested_trace(100)},
        {"a (* b (* c *)", "a (1 (2 )1 unfinished at depth 1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scan_object(c.input), c.expected) << c.input;
        // The process-wide stack in a child, so that the leak check sees its teardown.
        const harness::outcome o = harness::run([&] {
            const std::string result = scan_process_wide(c.input);
            std::fputs(result.c_str(), stdout);
            // Any text added here makes the output differ from the expected trace, which fails the
            // comparison below.
            if (yy_condition_depth() != 0 || yy_condition_stack != nullptr) {
                std::fputs(" (stack left after yylex_destroy)", stdout);
            }
        });
        EXPECT_EQ(o, (harness::outcome{c.expected, "", 0})) << c.input;
    }
}

// The word "a" is traced before the failure, yet the child's output is empty: the trace is printed
// once the scan returns, and here it doesn't.
TEST(condition_stack, a_close_without_an_open_fails)
{
    const harness::outcome o =
        harness::run([] { std::fputs(scan_process_wide("a *) b").c_str(), stdout); });
    EXPECT_EQ(o, (harness::outcome{"", "empty condition stack in yy_pop_condition()\n", 2}));
    try {
        scan_object("a *) b");
        ADD_FAILURE() << "no failure";
    } catch (const tablescan::scan_error &e) {
        EXPECT_STREQ(e.what(), "pop of an empty condition stack");
    }
}

TEST(condition_stack, an_object_stack_is_held_to_the_length_cap)
{
    // A cap of 16 bytes holds four saved conditions.
    for (const int depth : {4, 5}) {
        trace.clear();
        tablescan::scanner<object_scanner> s{std::string_view(nested(depth))};
        // The cap must be set before the scan. At four bytes a condition, the fifth push would
        // need 20 bytes and throws.
        s.set_length_cap(16);
        if (depth == 4) {
            s.scan();
            EXPECT_EQ(trace, nested_trace(4));
        } else {
            EXPECT_THROW(
                {
                    try {
                        s.scan();
                    } catch (const tablescan::scan_error &e) {
                        EXPECT_STREQ(e.what(),
                                     "condition stack too deep, exceeds the scanner's length cap");
                        // EXPECT_THROW checks the type alone, so the message is compared first and
                        // the exception then passed on to it.
                        throw;
                    }
                },
                tablescan::scan_error);
        }
    }
}

TEST(condition_stack, services_outside_a_scan)
{
    const harness::outcome o = harness::run([] {
        // Begin replaces the current condition and saves nothing. The pushes then save 3 and 1,
        // leaving 2 current, 1 on top and a depth of 2; two pops bring back 3 with an empty stack,
        // and the third fails.
        yy_begin_condition(3);
        std::printf("%d ", yy_current_condition());
        yy_push_condition(1);
        yy_push_condition(2);
        std::printf("%d %d %d ", yy_current_condition(), yy_top_condition(), yy_condition_depth());
        yy_pop_condition();
        yy_pop_condition();
        std::printf("%d %d", yy_current_condition(), yy_condition_depth());
        yy_pop_condition();
    });
    EXPECT_EQ(
        o, (harness::outcome{"3 2 1 2 3 0", "empty condition stack in yy_pop_condition()\n", 2}));
    // An object's stack is reset with it.
    tablescan::scanner<object_scanner> s{std::string_view("")};
    s.context().push_condition(comment);
    s.reset(std::string_view(""));
    EXPECT_EQ(s.context().condition_depth(), 0);
    EXPECT_THROW(s.context().top_condition(), tablescan::scan_error);
    // A condition number is refused when negative, and a push refuses INT32_MAX.
    EXPECT_THROW(s.context().set_condition(-1), tablescan::scan_error);
    EXPECT_THROW(s.context().push_condition(INT32_MAX), tablescan::scan_error);
}

}  // namespace

// Returning 1 tells the scanner that no further input follows. It has C linkage and stands outside
// the namespace so that the runtime can link to it by name.
extern "C" int yywrap(void)
{
    return 1;
}
