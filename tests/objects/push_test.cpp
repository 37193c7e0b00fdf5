// Pushed objects: actions given the object's context reach every service through it, and two
// objects of different definitions scan side by side with state of their own.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "object_scanners.hpp"

namespace {

// What a temporary stream holds.
std::string contents(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::getc(f)) != EOF;) {
        s += static_cast<char>(c);
    }
    return s;
}

// Names are echoed in brackets, numbers kept for the next token, a block comment given back but
// for its first two bytes, a newline returns the line it ends; the rest is echoed.
struct bracketing {
    using tables = objects_test::tables;
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &s) {
            std::fputc('[', s.out());
            s.echo();
            std::fputc(']', s.out());
        },
        [](tablescan::scan_context &s) { s.keep_text(); }, tablescan::echo_token,
        [](tablescan::scan_context &s) {
            s.less(2);
            std::fputs("<", s.out());
        },
        tablescan::echo_token, tablescan::echo_token,
        [](tablescan::scan_context &s) {
            s.echo();
            return s.token_line();
        },
        tablescan::echo_token);
};

TEST(push, actions_reach_the_services_through_the_context)
{
    FILE *out = std::tmpfile();
    tablescan::scanner<bracketing> s{std::string_view("ab 12cd /*x*/\n\"s\"\n"), out};
    // "12" is kept and "cd" follows it as one name; the comment's "/*" stays, "x*/" is
    // scanned again: x a name, then * and / one byte each.
    EXPECT_EQ(s.scan(), 1);
    EXPECT_EQ(s.scan(), 2);
    EXPECT_EQ(s.scan(), 0);
    EXPECT_EQ(contents(out), "[ab] [12cd] <[x]*/\n\"s\"\n");
    std::fclose(out);
}

// Strings and numbers kept for the next token, which a name ends: the token's position is that
// of its kept text's first byte, across the newlines the kept text holds.
struct keeping {
    using tables = objects_test::tables;
    static int position(const tablescan::scan_context &s)
    {
        return s.token_line() * 1000 + s.token_column();
    }
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &s) { return position(s); },
        [](tablescan::scan_context &s) { s.keep_text(); },
        [](tablescan::scan_context &s) { s.keep_text(); }, [] {}, [] {}, [] {}, [] {}, [] {});
};

TEST(push, kept_text_gives_the_token_its_position)
{
    tablescan::scanner<keeping> s{std::string_view("x \"a\nb\"12cd\n\n 7y")};
    EXPECT_EQ(s.scan(), 1001);
    EXPECT_EQ(s.scan(), 1003);
    EXPECT_EQ(s.context().text(), "\"a\nb\"12cd");
    EXPECT_EQ(s.line(), 2);
    EXPECT_EQ(s.column(), 7);
    EXPECT_EQ(s.scan(), 4002);
    EXPECT_EQ(s.context().text(), "7y");
    EXPECT_EQ(s.scan(), 0);
}

// A name's action reads past the end of the input: input() gives the definition's end value,
// before and after a reset onto new input.
struct reading_past_the_end {
    using tables = objects_test::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = tablescan::rule_actions(
        [](tablescan::scan_context &s) {
            while (s.input() > 0) {
            }
            return 100 + s.input();
        },
        [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {});
};

TEST(push, a_reset_keeps_the_definitions_end_value)
{
    tablescan::scanner<reading_past_the_end> s{std::string_view("ab cd")};
    EXPECT_EQ(s.scan(), 100);
    s.reset(std::string_view("ef"));
    EXPECT_EQ(s.scan(), 100);
}

// Two definitions, two objects each, interleaved: each keeps its own lines and columns.
struct echoing {
    using tables = objects_test::tables;
    static constexpr auto rules = tablescan::rule_actions(
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token, tablescan::echo_token,
        tablescan::echo_token, tablescan::echo_token, tablescan::echo_token, tablescan::echo_token);
};

TEST(push, objects_of_two_definitions_keep_their_own_state)
{
    FILE *out_a = std::tmpfile();
    FILE *out_b = std::tmpfile();
    const std::string text = "one two\nthree /* 4\n5 */ six\n";
    tablescan::scanner<echoing> a{std::string_view(text), out_a};
    tablescan::scanner<echoing> b{std::string_view(text), out_b};
    tablescan::scanner<objects_test::pulled_definition> c{std::string_view(text)};
    tablescan::scanner<objects_test::pulled_definition> d{std::string_view(text)};
    EXPECT_EQ(c.next().text, "one");
    EXPECT_EQ(a.scan(), 0);
    EXPECT_EQ(d.next().text, "one");
    EXPECT_EQ(c.next().text, " ");
    EXPECT_EQ(b.scan(), 0);
    EXPECT_EQ(contents(out_a), text);
    EXPECT_EQ(contents(out_b), text);
    EXPECT_EQ(a.line(), 4);
    const tablescan::token t = d.next();
    EXPECT_EQ(t.text, " ");
    EXPECT_EQ(t.column, 4);
    std::fclose(out_a);
    std::fclose(out_b);
}

}  // namespace

// After a word whose action is declared to leave the scan state alone, the scan goes on from
// the loop's locals: an action that breaks the declaration by pushing a byte back is not seen
// (a build without NDEBUG checks the declaration instead, and stops; the reference loop has no
// such path).
std::string words_seen;

struct breaking_its_declaration {
    using tables = objects_test::tables;
    static constexpr auto rules = tablescan::rule_actions(
        tablescan::leaves_scan_state([](tablescan::scan_context &s) {
            words_seen += std::string(s.text()) + ",";
            s.unput('!');
        }),
        [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
        [](tablescan::scan_context &s) { words_seen += std::string(s.text()) + ","; });
};

TEST(push, after_a_declared_word_the_scan_goes_on_from_its_locals)
{
#if defined(NDEBUG) && !defined(TABLESCAN_REFERENCE_LOOP)
    words_seen.clear();
    tablescan::scanner<breaking_its_declaration> s{std::string_view("ab cd ")};
    EXPECT_EQ(s.scan(), 0);
    // Read again, the scan would have found each '!' pushed back.
    EXPECT_EQ(words_seen, "ab,cd,");
#else
    (void)breaking_its_declaration::rules;
    GTEST_SKIP() << "the declaration is checked in this build, or the plain loop runs";
#endif
}
