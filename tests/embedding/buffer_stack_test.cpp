// Switching, pushing, popping and deleting buffers, seen through the tokens that follow.
#include <gtest/gtest.h>

#include <vector>

#include "child_process.hpp"
#include "test_scanner.hpp"

namespace embedding {
namespace {

yy_buffer_state *on_stream(FILE *stream)
{
    return yy_create_buffer(stream, YY_DEFAULT_BUFFER_CAPACITY);
}

// A yywrap that pops the finished record and goes on while a record lies below it.
int pop_while_covered()
{
    if (yy_buffer_stack_top == 0) {
        return 1;
    }
    yypop_buffer_state();
    note("(flag %d)", yy_did_buffer_switch_on_eof);
    return 0;
}

TEST(BufferStack, TenPushesBeforeTheFirstScanGrowItTo1Then9Then17)
{
    const outcome result = run_in_child([] {
        std::vector<FILE *> streams;
        for (char name = 'a'; name <= 'j'; ++name) {
            streams.push_back(stream_of(std::string{name, ' '}));
            yypush_buffer_state(on_stream(streams.back()));
            note("%s ", stack_shape().c_str());
        }
        note("null above: %d\n", yy_buffer_stack[10] == nullptr && yy_buffer_stack[16] == nullptr);
        on_wrap = pop_while_covered;
        scan_all();
        note("\n%s\n", stack_shape().c_str());
        yylex_destroy();
        note("live %ld", live_blocks);
        for (FILE *stream : streams) {
            std::fclose(stream);
        }
    });
    EXPECT_EQ(result, normal("0/1 1/9 2/9 3/9 4/9 5/9 6/9 7/9 8/9 9/17 null above: 1\n"
                             "[j]< >$(flag 1)[i]< >$(flag 1)[h]< >$(flag 1)[g]< >$(flag 1)"
                             "[f]< >$(flag 1)[e]< >$(flag 1)[d]< >$(flag 1)[c]< >$(flag 1)"
                             "[b]< >$(flag 1)[a]< >$\n0/17\nlive 0"));
}

// A is left after its first token and taken up again after B has been scanned for a while: the
// byte after A's last token, replaced by a NUL while A was current, is back in A's array.
TEST(BufferStack, SwitchingAwayInMidLineAndBackResumesAtTheHeldByte)
{
    for (const bool from_action : {false, true}) {
        SCOPED_TRACE(from_action ? "switched by the action" : "switched between yylex calls");
        const outcome result = run_in_child([from_action] {
            FILE *stream = stream_of("xy z\n");
            yy_buffer_state *a = yy_scan_bytes("ab cd\n", 6);
            yy_buffer_state *b = on_stream(stream);
            const auto to_b = [a, b] {
                yy_switch_to_buffer(b);
                note("(A resumes at '%c')", *a->resume_pos);
            };
            if (from_action) {
                on_token = [to_b, switched = false](int rule) mutable -> std::optional<int> {
                    if (!switched) {
                        switched = true;
                        to_b();
                    }
                    return rule;
                };
                yylex();
            } else {
                yylex();
                to_b();
            }
            yylex();
            yy_switch_to_buffer(a);
            yylex();
            yylex();
            yylex();
            yy_switch_to_buffer(b);
            scan_all();
            note(" line %d", yylineno);
            yy_delete_buffer(a);
            yylex_destroy();
            std::fclose(stream);
        });
        EXPECT_EQ(result, normal("[ab](A resumes at ' ')[xy]< >[cd]<\\n>< >[z]<\\n>$ line 3"));
    }
}

// Neither switching to the current record nor to null while a record is current moves the
// scan or touches the flag; both still make sure the stack has an entry above the top.
TEST(BufferStack, SwitchingToTheCurrentRecordOrToNullChangesNothing)
{
    for (const bool to_null : {false, true}) {
        SCOPED_TRACE(to_null ? "null" : "the current record");
        const outcome result = run_in_child([to_null] {
            yy_buffer_state *a = yy_scan_string("ab cd");
            yylex();
            yy_did_buffer_switch_on_eof = 0;
            yy_switch_to_buffer(to_null ? nullptr : a);
            note("(flag %d, %s, current %d)", yy_did_buffer_switch_on_eof, stack_shape().c_str(),
                 yy_current_buffer() == a);
            scan_all();
            yylex_destroy();
        });
        EXPECT_EQ(result, normal("[ab](flag 0, 0/9, current 1)< >[cd]$"));
    }
}

TEST(BufferStack, DeletingARecordSetAsideLeavesTheCurrentOne)
{
    const outcome result = run_in_child([] {
        yy_buffer_state *a = yy_scan_string("ab");
        yy_buffer_state *b = yy_scan_string("cd ef");
        yylex();
        yy_delete_buffer(a);
        note("(current %d)", yy_current_buffer() == b);
        scan_all();
        yylex_destroy();
        note(" live %ld", live_blocks);
    });
    EXPECT_EQ(result, normal("[cd](current 1)< >[ef]$ live 0"));
}

// After the current record is deleted, a switch saves nothing into it and fills the same entry.
TEST(BufferStack, SwitchingAfterDeletingTheCurrentRecordFillsItsEntry)
{
    const outcome result = run_in_child([] {
        yy_buffer_state *a = yy_scan_string("ab cd");
        yylex();
        yy_delete_buffer(a);
        yy_buffer_state *b = yy_scan_string("ef");
        note("(top %u, current %d)", yy_buffer_stack_top, yy_current_buffer() == b);
        scan_all();
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("[ab](top 0, current 1)[ef]$"));
}

TEST(BufferStack, PushScanToTheEndAndPopResumesTheCoveredRecord)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of("xy\n");
        yy_scan_string("ab cd\n");
        yylex();
        yypush_buffer_state(on_stream(stream));
        note("(%s)", stack_shape().c_str());
        // The pop loads the covered record at once: yyin is its stream (none, from memory).
        on_wrap = [] {
            const int done = pop_while_covered();
            note("(in %s)", yyin == nullptr ? "none" : "a stream");
            return done;
        };
        scan_all();
        note(" %s line %d", stack_shape().c_str(), yylineno);
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result,
              normal("[ab](1/9)[xy]<\\n>$(flag 1)(in none)< >[cd]<\\n>$(in none) 0/9 line 3"));
}

// Popping the only record leaves no buffer current, the top at 0 and the flag as it was; the
// next yylex makes a buffer on yyin, as the first call does.
TEST(BufferStack, PoppingTheLastRecordLeavesNoBufferAndYylexMakesOneOnYyin)
{
    const outcome result = run_in_child([] {
        FILE *stream = stream_of("zz\n");
        yy_scan_string("ab");
        yylex();
        yy_did_buffer_switch_on_eof = 0;
        yypop_buffer_state();
        note("(current %d, top %u, flag %d)", yy_current_buffer() != nullptr, yy_buffer_stack_top,
             yy_did_buffer_switch_on_eof);
        yyin = stream;
        scan_all();
        yylex_destroy();
        std::fclose(stream);
    });
    EXPECT_EQ(result, normal("[ab](current 0, top 0, flag 0)[zz]<\\n>$"));
}

TEST(BufferStack, PoppingWithNothingCurrentDoesNothing)
{
    const outcome result = run_in_child([] {
        yypop_buffer_state();
        note("no stack: %d; ", yy_buffer_stack == nullptr);
        yy_switch_to_buffer(nullptr);
        note("null switch made %s; ", stack_shape().c_str());
        yypop_buffer_state();
        note("%s", stack_shape().c_str());
        yylex_destroy();
    });
    EXPECT_EQ(result, normal("no stack: 1; null switch made 0/1; 0/1"));
}

// Deleting a record clears every entry that refers to it. With A covered by B, deleting B leaves
// A covered: a pop finds nothing current, a push fills the emptied entry, and popping that
// record uncovers A.
TEST(BufferStack, DeletingTheCurrentRecordOverACoveredOneKeepsItCovered)
{
    const outcome result = run_in_child([] {
        FILE *b_stream = stream_of("xy");
        FILE *d_stream = stream_of("q");
        yy_buffer_state *a = yy_scan_string("ab cd");
        yylex();
        yy_buffer_state *b = on_stream(b_stream);
        yypush_buffer_state(b);
        yylex();
        yy_delete_buffer(b);
        yypop_buffer_state();
        note("(top %u, below %d)", yy_buffer_stack_top, yy_buffer_stack[0] == a);
        yypush_buffer_state(on_stream(d_stream));
        note("(top %u)", yy_buffer_stack_top);
        yylex();
        yypop_buffer_state();
        scan_all();
        yylex_destroy();
        std::fclose(b_stream);
        std::fclose(d_stream);
    });
    EXPECT_EQ(result, normal("[ab][xy](top 1, below 1)(top 1)[q]< >[cd]$"));
}

// A covered record deleted in the middle of the stack: its entry is cleared, and the teardown
// still frees the records above and below it (the leak check of the sanitizer build sees it).
TEST(BufferStack, DeletingACoveredRecordClearsItsEntryAndTheTeardownFreesTheRest)
{
    const outcome result = run_in_child([] {
        yy_buffer_state *a = on_stream(nullptr);
        yy_buffer_state *b = on_stream(nullptr);
        yy_buffer_state *c = on_stream(nullptr);
        yypush_buffer_state(a);
        yypush_buffer_state(b);
        yypush_buffer_state(c);
        yy_delete_buffer(b);
        note("%d %d %d", yy_buffer_stack[0] == a, yy_buffer_stack[1] == nullptr,
             yy_buffer_stack[2] == c);
        note(" %d", yylex_destroy());
        note(" live %ld", live_blocks);
    });
    EXPECT_EQ(result, normal("1 1 1 0 live 0"));
}

TEST(BufferStack, PushingARecordAlreadyOnTheStackDoesNothing)
{
    const outcome result = run_in_child([] {
        yy_buffer_state *a = on_stream(nullptr);
        yy_buffer_state *b = on_stream(nullptr);
        yypush_buffer_state(a);
        yypush_buffer_state(b);
        yy_did_buffer_switch_on_eof = 0;
        yypush_buffer_state(a);
        yypush_buffer_state(b);
        note("%s current %d flag %d", stack_shape().c_str(), yy_current_buffer() == b,
             yy_did_buffer_switch_on_eof);
        yylex_destroy();
        note(" live %ld", live_blocks);
    });
    EXPECT_EQ(result, normal("1/9 current 1 flag 0 live 0"));
}

// The buffer the first yylex makes on standard input, named so that a memory scan that switched
// away from it can be left for it again; and the included text stacked above the including one
// by switching back and pushing, so that the end of the included text resumes the including one.
TEST(CurrentBuffer, NamesTheBufferOfTheFirstScanAndStacksAnIncludedText)
{
    const outcome result = run_in_child(
        [] {
            note("none %d ", yyget_current_buffer() == nullptr);
            yylex();
            yy_buffer_state *const first = yyget_current_buffer();
            note("(first %d)", first != nullptr && first == yy_buffer_stack[0]);
            yy_buffer_state *const aside = yy_scan_string("m");
            note("(aside %d)", yyget_current_buffer() == aside);
            yylex();
            yy_switch_to_buffer(first);
            yy_delete_buffer(aside);
            yylex();

            yy_buffer_state *const including = yyget_current_buffer();
            yy_buffer_state *const included = yy_scan_string("inc");
            yy_switch_to_buffer(including);
            yypush_buffer_state(included);
            note("(%s top %d)", stack_shape().c_str(), yyget_current_buffer() == included);
            on_wrap = pop_while_covered;
            scan_all();
            yylex_destroy();
            note(" none %d live %ld", yyget_current_buffer() == nullptr, live_blocks);
        },
        "ab cd\n");
    EXPECT_EQ(result,
              normal("none 1 [ab](first 1)(aside 1)[m]< >(1/9 top 1)[inc]$(flag 1)[cd]<\\n>$ "
                     "none 1 live 0"));
}

}  // namespace
}  // namespace embedding
