// The fast token loop against the reference loop, over the same bytes: the three programs'
// scanners and scanners over large generated table sets, each input scanned from memory, then
// (after yylex_destroy) from a stream read in blocks. Each run is a child process whose standard
// output is everything the actions wrote (yyout is standard output) and whose standard error is
// a record of every action that ran: its rule, yyleng, yylineno and yytext. The two loops must
// give the same records, the same output bytes and the same end, a fatal error included.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "c_tokens.hpp"
#include "child_process.hpp"
#include "length_only_tokentag.hpp"
#include "moreecho/moreecho_scanner.hpp"
#include "tablescan/buffer.h"
#include "tablescan/give_back.hpp"
#include "tablescan/token_loop.hpp"
#include "tokentag/tokentag_scanner.hpp"
#include "trie_127.hpp"
#include "trie_200.hpp"
#include "trie_4000.hpp"
#include "trie_700.hpp"
#include "unreadable_page.hpp"
#include "utf8_tokens.hpp"
#include "wordtally/wordtally_scanner.hpp"

extern "C" {
int64_t num_words = 0;
int64_t num_chars = 0;
}

namespace {

void record(int rule)
{
    std::fprintf(stderr, "%d %d %d:", rule, static_cast<int>(yyleng), static_cast<int>(yylineno));
    std::fwrite(yytext, 1, static_cast<std::size_t>(yyleng), stderr);
    std::fputc('\n', stderr);
}

// A declared action, recorded before it runs. An echo_token declaration stays one when
// keep_echo_rules, so that the fast loop's echo runs take part; otherwise it becomes a recorded
// echo, so that every token is recorded.
template <bool keep_echo_rules, class A>
constexpr auto recorded_action(A)
{
    if constexpr (keep_echo_rules && std::is_same_v<A, tablescan::echo_token_action>) {
        return tablescan::echo_token;
    } else {
        return [](int rule) {
            record(rule);
            return tablescan::detail::run_declared(A{}, rule);
        };
    }
}

// A program's scanner with its actions recorded.
template <class P, bool keep_echo_rules>
struct recorded {
    using tables = typename P::tables;
    static constexpr tablescan::runtime_variant variant = P::variant;
    static constexpr auto rules = std::apply(
        [](auto... actions) {
            return tablescan::rule_actions(recorded_action<keep_echo_rules>(actions)...);
        },
        P::rules.actions);
};

// A keyword trie's scanner: every keyword recorded, the catch-all rule an echo.
template <class T>
struct trie_scanner {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = [] {
        constexpr auto keyword = [](int rule) { record(rule); };
        return [&]<std::size_t... K>(std::index_sequence<K...>)
        {
            return tablescan::rule_actions(((void)K, keyword)..., tablescan::echo_token);
        }
        (std::make_index_sequence<T::num_rules - 1>{});
    }();
};

// A keyword trie's scanner with one action for every rule: no echo runs.
template <class T>
struct trie_scanner_one_action {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule)
    {
        record(rule);
        if (rule == T::num_rules) {
            tablescan::echo();
        }
        return std::nullopt;
    }
};

// A keyword trie's scanner whose fiftieth action tears the scanner down and scans a new text,
// which starts with a keyword, before it returns: the next token is walked on a scanner without a
// state stack.
template <class T>
struct trie_scanner_torn_down {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static inline int actions = 0;
    static inline std::string next_text;
    static std::optional<int> action(int rule)
    {
        record(rule);
        if (rule == T::num_rules) {
            tablescan::echo();
        }
        if (++actions == 50) {
            yylex_destroy();
            yy_scan_bytes(next_text.data(), static_cast<int32_t>(next_text.size()));
            yyset_out(stdout);
        }
        return std::nullopt;
    }
};

// A keyword trie's scanner whose one action reads its token in place, at yytext_ptr, so that the
// fast loop leaves the copy into yytext undone: recorded from there, three or more bytes of a
// keyword given back, and a value returned for every third rule, after which yytext, the bytes in
// place up to the 0 after the token, and the byte held there are recorded as code after yylex
// reads them. After every fifth value that code keeps the token's text for the next token
// (yy_keep_text), whose own bytes the action then records.
template <class T>
struct trie_scanner_in_place {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr bool reads_token_in_place = true;
    static inline int values = 0;
    static std::optional<int> action(int rule)
    {
        const int own = yyleng - yy_prev_more_offset;
        std::fprintf(stderr, "%d %d %d %d:", rule, static_cast<int>(yyleng),
                     static_cast<int>(yylineno), own);
        std::fwrite(yytext_ptr, 1, static_cast<std::size_t>(own), stderr);
        std::fputc('\n', stderr);
        if (rule < T::num_rules && own >= 3) {
            tablescan::give_back<T>(1);
        }
        return rule % 3 == 0 ? std::optional<int>(rule) : std::nullopt;
    }
    static void returned()
    {
        std::fprintf(stderr, "yytext %d:", static_cast<int>(yyleng));
        std::fwrite(yytext, 1, std::strlen(yytext), stderr);
        std::fprintf(stderr, " in place %zu, held %d\n", std::strlen(yytext_ptr), yy_hold_char);
        if (++values % 5 == 0) {
            yy_keep_text();
        }
    }
};

// A keyword trie's scanner that declares that it reads its token in place and breaks the
// declaration: its action stores a kept length above yyleng, as an end-of-buffer match after a
// yy_keep_text in an action can leave it, and gives back a byte. Nothing is given back then, and
// the scan position stays at the token's end.
template <class T>
struct trie_scanner_breaking_in_place {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr bool reads_token_in_place = true;
    static std::optional<int> action(int)
    {
        char *const end = yytext_ptr + yyleng;
        yy_prev_more_offset = yyleng + 40;
        tablescan::give_back<T>(1);
        yy_prev_more_offset = 0;
        if (yy_c_buf_p != end) {
            std::fputs("the scan position moved\n", stderr);
            std::abort();
        }
        return std::nullopt;
    }
};

// The counters, the line count and the token text as code after yylex, or at the exit after a
// fatal error, sees them.
void report_counts_and_text()
{
    const auto length = std::min<std::int32_t>(std::max<std::int32_t>(yyleng, 0), YYLMAX - 1);
    std::fprintf(
        stderr, "%lld words %lld chars %d lines, text %d:", static_cast<long long>(num_words),
        static_cast<long long>(num_chars), static_cast<int>(yylineno), static_cast<int>(yyleng));
    std::fwrite(yytext, 1, static_cast<std::size_t>(length), stderr);
    std::fputc('\n', stderr);
}

// wordtally's scanner as the program declares it, with its counters, the line count and the
// text reported after each scan and at the exit. Its word action reads only the length, so the
// fast loop leaves the rest of a word's set-up undone, which the recorded scanners' calls rule
// out.
struct counted_wordtally : wordtally::scanner {
    static void report() { report_counts_and_text(); }
};

// tokentag's tables with words that read only their length (length_only_tokentag.hpp).
struct length_only_tokentag : length_only_tokentag_rules {
    static void report() { report_counts_and_text(); }
};

enum class loop { fast, reference };

template <class S>
void scan_to_the_end(loop which)
{
    while ((which == loop::fast ? tablescan::fast_loop<S>() : tablescan::reference_loop<S>()) !=
           0) {
        if constexpr (requires { S::returned(); }) {
            S::returned();
        }
    }
    if constexpr (requires { S::report(); }) {
        S::report();
    }
}

// Scans input from memory, tears down, then scans it again from standard input.
template <class S>
embedding::outcome run(loop which, const std::string &input)
{
    return embedding::run_in_child(
        [&] {
            // Records are many and small; the exit at the end, a fatal one included, flushes.
            static char record_buffer[1 << 16];
            std::setvbuf(stderr, record_buffer, _IOFBF, sizeof record_buffer);
            if constexpr (requires { S::report(); }) {
                std::atexit([] { S::report(); });
            }
            yy_scan_bytes(input.data(), static_cast<int32_t>(input.size()));
            yyset_out(stdout);
            scan_to_the_end<S>(which);
            std::fputs("|destroy|\n", stderr);
            yylex_destroy();
            yyset_out(stdout);
            scan_to_the_end<S>(which);
            yylex_destroy();
        },
        input);
}

// Where two texts first differ, shown briefly, for a failure message.
std::string first_difference(const std::string &a, const std::string &b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    const auto around = [at](const std::string &s) {
        const std::size_t from = at < 40 ? 0 : at - 40;
        std::string shown;
        for (const char c : s.substr(from, 80)) {
            shown += c >= ' ' && c < 127 ? std::string(1, c) : "\\" + std::to_string(+c);
        }
        return shown;
    };
    return "at byte " + std::to_string(at) + ":\n  fast      " + around(a) + "\n  reference " +
           around(b);
}

template <class S>
void expect_same_runs(const std::string &input)
{
    const embedding::outcome fast = run<S>(loop::fast, input);
    const embedding::outcome reference = run<S>(loop::reference, input);
    EXPECT_EQ(fast.status, reference.status);
    EXPECT_TRUE(fast.err == reference.err)
        << "records differ " << first_difference(fast.err, reference.err);
    EXPECT_TRUE(fast.out == reference.out)
        << "output differs " << first_difference(fast.out, reference.out);
}

// Inputs drawn from pieces that matter to the scanner at hand, long enough for many refills.
std::string random_input(const std::vector<std::string> &pieces, std::uint32_t seed,
                         std::size_t length)
{
    std::uint32_t random = seed;
    std::string in;
    while (in.size() < length) {
        random = random * 1664525u + 1013904223u;
        in += pieces[(random >> 8) % pieces.size()];
    }
    return in;
}

// Edge cases every scanner is run on, then random inputs of its own pieces.
const std::vector<std::string> common_inputs = {
    "",
    std::string("\0", 1),
    std::string("ab\0\0cd\0", 7),
    "no newline at the end",
    std::string(8191, 'a'),
    std::string(8192, 'a'),
    std::string(8190, 'a') + "\n",
    std::string(20000, ' ') + "x\n",
    "\n\n\n",
};

// The program's scanner with its actions recorded, with and without its echo runs, and
// also as declared, if unrecorded is given.
template <class P, class unrecorded = void>
void expect_program_loops_agree(const std::vector<std::string> &pieces)
{
    std::vector<std::string> inputs = common_inputs;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        inputs.push_back(random_input(pieces, seed, 40000));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs[i].size() << " bytes");
        expect_same_runs<recorded<P, true>>(inputs[i]);
        expect_same_runs<recorded<P, false>>(inputs[i]);
        if constexpr (!std::is_void_v<unrecorded>) {
            expect_same_runs<unrecorded>(inputs[i]);
        }
    }
}

const std::string nul(1, '\0');

TEST(Differential, Wordtally)
{
    expect_program_loops_agree<wordtally::scanner, counted_wordtally>(
        {"word", "Words", " ", "\n", "a", nul, "\xe9t\xe9", "..", std::string(300, 'z'), "9"});
}

// Words whose set-up is left undone, next to each other, before 0 bytes, and before a word too
// long for yytext.
TEST(Differential, WordsThatReadOnlyTheirLength)
{
    std::vector<std::string> inputs = common_inputs;
    inputs.insert(inputs.end(),
                  {"12ab", "12ab\n", std::string("x12\0ab", 6), std::string("12ab\0", 5),
                   "7" + std::string(8192, 'q') + "\n", "q " + std::string(8192, 'q') + " ",
                   "ab1" + std::string(8191, '2'), "12" + std::string(8191, 'a')});
    for (const std::uint32_t seed : {1u, 2u}) {
        inputs.push_back(random_input(
            {"123", "abc", "a1b2", "9z", " ", "\n", nul, "x", std::string(300, '7')}, seed, 40000));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs[i].size() << " bytes");
        expect_same_runs<length_only_tokentag>(inputs[i]);
    }
}

TEST(Differential, Moreecho)
{
    expect_program_loops_agree<moreecho::scanner>({"mega-", "kludge", "meg", "mega", "mega-mega-",
                                                   "kludg", " ", "\n", nul, "x",
                                                   std::string(3000, 'k')});
}

TEST(Differential, Tokentag)
{
    expect_program_loops_agree<tokentag::scanner>(
        {"123", "abc", "a1b2", " ", "\n", nul, "x9", "_", std::string(500, '7'), "\x80"});
}

// Character input: wordtally's tables with actions that read bytes past the automaton, the fast
// loop with input() against the reference loop with the plain function. After a '#' the action
// reads up to a '!' or the end of input, recording every byte, the line count, the scan position
// and the held byte, and checking that the byte taken is left as 0; after a '%' it deletes the
// current buffer first, so that input() must set a new one up from yyin.
template <bool plain>
struct character_reader {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;

    static int take()
    {
        return plain ? tablescan::plain_input<character_reader>()
                     : tablescan::input<character_reader>();
    }

    static void read_on(int rule)
    {
        record(rule);
        if (yytext[0] == '%') {
            yy_delete_buffer(yy_current_buffer());
        } else if (yytext[0] != '#') {
            return;
        }
        for (int c = take(); c != -1; c = take()) {
            // After every byte taken: where the scan position stands, and what it holds.
            const char *const chars = yy_current_buffer()->chars;
            std::fprintf(stderr, "%d@%d:%td:%d ", c, static_cast<int>(yylineno), yy_c_buf_p - chars,
                         static_cast<unsigned char>(yy_hold_char));
            if (yy_c_buf_p[-1] != '\0' || *yy_c_buf_p != yy_hold_char) {
                std::fputs("(the byte taken is not 0, or the held byte is not in place) ", stderr);
            }
            if (c == '!') {
                break;
            }
        }
        std::fputc('\n', stderr);
    }

    static constexpr auto rules = tablescan::rule_actions(read_on, read_on);
};

TEST(Differential, CharacterInput)
{
    std::vector<std::string> inputs = common_inputs;
    inputs.insert(inputs.end(), {"#", "#!", "ab#c\nd\n!e", std::string("#\0\0!x", 6), "x%yz",
                                 "#" + std::string(9000, 'q') + "\n!", "#\t\v\x01\n\n\x0b!"});
    for (const std::uint32_t seed : {1u, 2u}) {
        inputs.push_back(
            random_input({"#", "!", "\n", nul, "ab", " ", "\xff", "%", "\t", "\v"}, seed, 30000));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs[i].size() << " bytes");
        const embedding::outcome fast = run<character_reader<false>>(loop::fast, inputs[i]);
        const embedding::outcome reference =
            run<character_reader<true>>(loop::reference, inputs[i]);
        EXPECT_EQ(fast.status, reference.status);
        const std::size_t broken = fast.err.find("(the byte taken");
        EXPECT_EQ(broken, std::string::npos)
            << fast.err.substr(broken - std::min<std::size_t>(broken, 200), 300);
        EXPECT_TRUE(fast.err == reference.err)
            << "records differ " << first_difference(fast.err, reference.err);
        EXPECT_TRUE(fast.out == reference.out)
            << "output differs " << first_difference(fast.out, reference.out);
    }
}

template <class T, std::size_t K>
void expect_trie_loops_agree(const char *const (&keywords)[K])
{
    std::vector<std::string> pieces = {" ", "\n", nul, "\t"};
    for (const char *word : keywords) {
        pieces.emplace_back(word);
        pieces.push_back(std::string(word).substr(0, std::string_view(word).size() / 2));
    }
    for (const std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::string input = random_input(pieces, seed, 30000);
        expect_same_runs<trie_scanner<T>>(input);
        expect_same_runs<trie_scanner_one_action<T>>(input);
    }
}

TEST(Differential, LargeTableSets)
{
    expect_trie_loops_agree<trie_127::tables>(trie_127::keywords);
    expect_trie_loops_agree<trie_200::tables>(trie_200::keywords);
    expect_trie_loops_agree<trie_700::tables>(trie_700::keywords);
}

// Sets walked with the stack and without it.
TEST(Differential, ActionTearsTheScannerDown)
{
    const auto agree = []<class T, std::size_t K>(T, const char *const(&keywords)[K]) {
        std::vector<std::string> pieces = {" ", "\n", nul};
        for (const char *word : keywords) {
            pieces.emplace_back(word);
        }
        trie_scanner_torn_down<T>::next_text = keywords[0] + random_input(pieces, 4, 3000);
        expect_same_runs<trie_scanner_torn_down<T>>(random_input(pieces, 3, 3000));
    };
    agree(trie_127::tables{}, trie_127::keywords);
    agree(trie_200::tables{}, trie_200::keywords);
    agree(trie_700::tables{}, trie_700::keywords);
}

TEST(Differential, TableSetOfThousandsOfStates)
{
    std::vector<std::string> pieces = {" ", "\n", nul, "~"};
    for (const char *word : trie_4000::keywords) {
        pieces.emplace_back(word);
    }
    expect_same_runs<trie_scanner_one_action<trie_4000::tables>>(random_input(pieces, 6, 30000));
}

// A table set's compressed tables alone, without the dense automaton written beside them: the
// same set, filled at the first scan.
template <class T>
struct compressed_only {
    static constexpr int num_rules = T::num_rules;
    static constexpr int num_classes = T::num_classes;
    static constexpr int last_state = T::last_state;
    static constexpr int jam_state = T::jam_state;
    static constexpr int jam_base = T::jam_base;
    static constexpr int template_threshold = T::template_threshold;
    static constexpr int nul_class = T::nul_class;
    static constexpr const auto &yy_ec = T::yy_ec;
    static constexpr const auto &yy_meta = T::yy_meta;
    static constexpr const auto &yy_base = T::yy_base;
    static constexpr const auto &yy_def = T::yy_def;
    static constexpr const auto &yy_nxt = T::yy_nxt;
    static constexpr const auto &yy_chk = T::yy_chk;
    static constexpr const auto &yy_accept = T::yy_accept;
    static constexpr const auto &yy_acclist = T::yy_acclist;
    static constexpr const auto &yy_rule_can_match_eol = T::yy_rule_can_match_eol;
};

// A large set whose walk skips runs: identifiers, numbers, blanks, comments' and literals'
// bodies, short, longer than the bytes looked at one by one and longer than a block, around
// keywords and their prefixes, and matches whose fall-back goes back over more than one byte that
// accepts nothing (1' .. %:% and a universal character name cut short); with the dense automaton
// that the build step writes, and filled at the first scan.
TEST(Differential, LargeTableSetWithRuns)
{
    static_assert(!tablescan::dense_automaton<c_tokens>::when_compiled);
    static_assert(tablescan::carries_dense_automaton<c_tokens>);
    static_assert(!tablescan::carries_dense_automaton<compressed_only<c_tokens>>);
    std::vector<std::string> inputs = common_inputs;
    // The longest token the text holds and one byte more, each ended by a byte other than 0.
    inputs.push_back(std::string(YYLMAX - 1, 'q') + " ");
    inputs.push_back(std::string(YYLMAX, 'q') + " ");
    const std::vector<std::string> pieces = {"int",
                                             "in",
                                             "intx",
                                             "i",
                                             "_",
                                             "x",
                                             "abc_9",
                                             "typedef",
                                             "typedefs",
                                             std::string(17, 'q'),
                                             std::string(40, 'Z') + "9",
                                             " ",
                                             "  ",
                                             "\t \t",
                                             std::string(33, ' '),
                                             "\n",
                                             "0x1F",
                                             "0x",
                                             "123",
                                             "0777",
                                             "1.5e3",
                                             "\"s\\\"t\"",
                                             "/*",
                                             "*/",
                                             "//c\n",
                                             "//" + std::string(30, 'c') + "\n",
                                             "\"" + std::string(30, 's') + "\"",
                                             "'" + std::string(30, 'k') + "'",
                                             "->",
                                             "...",
                                             nul,
                                             "\x80",
                                             "'a'",
                                             "(",
                                             ";",
                                             "1'",
                                             "..",
                                             "%:%",
                                             "a\\u12",
                                             "\\U0001"};
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        inputs.push_back(random_input(pieces, seed, 40000));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs[i].size() << " bytes");
        expect_same_runs<trie_scanner_one_action<c_tokens>>(inputs[i]);
        expect_same_runs<trie_scanner_one_action<compressed_only<c_tokens>>>(inputs[i]);
        expect_same_runs<trie_scanner_in_place<c_tokens>>(inputs[i]);
    }
}

// The scanner that reads its token in place, over bytes scanned in place (yy_scan_buffer) whose
// sentinel ends right before a page that cannot be read: its skips find the end of the valid
// bytes only where they load blocks, and read nothing past the sentinel, wherever the last
// tokens end (a long identifier, blanks, a comment's body). Each run's records against the
// reference loop's over the same bytes from an ordinary buffer.
TEST(Differential, LargeTableSetReadInPlaceBeforeAnUnreadablePage)
{
    using S = trie_scanner_in_place<c_tokens>;
    const std::string text = "x /* " + std::string(40, 'c') + " */ " + std::string(40, 'Z') +
                             std::string(40, ' ') + "/* " + std::string(40, '-');
    for (std::size_t length = 1; length <= text.size(); ++length) {
        const std::string input = text.substr(text.size() - length);
        const embedding::outcome fast = embedding::run_in_child([&input] {
            yy_scan_buffer(harness::before_unreadable_page(input),
                           static_cast<uint32_t>(input.size() + 2));
            scan_to_the_end<S>(loop::fast);
        });
        const embedding::outcome reference = embedding::run_in_child([&input] {
            yy_scan_bytes(input.data(), static_cast<int32_t>(input.size()));
            scan_to_the_end<S>(loop::reference);
        });
        EXPECT_EQ(fast.status, reference.status) << "last " << length << " bytes";
        EXPECT_EQ(fast.err, reference.err) << "last " << length << " bytes";
    }
}

TEST(Differential, GiveBackAfterABrokenDeclarationStaysInTheToken)
{
    using S = trie_scanner_breaking_in_place<c_tokens>;
    const std::string input = "int x = 42; /* comment */ return x;\n";
    for (const loop which : {loop::fast, loop::reference}) {
        const embedding::outcome o = run<S>(which, input);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.signal, 0) << o.err;
    }
}

// A UTF-8 set: identifiers, numbers and blanks by their Unicode properties, strings, any other
// character, over characters of every length and bytes that are no UTF-8 (overlong forms,
// surrogates, values past U+10FFFF, lone and missing continuation bytes).
TEST(Differential, Utf8TableSet)
{
    std::vector<std::string> inputs = common_inputs;
    const std::vector<std::string> pieces = {"x",
                                             "ğüzel",
                                             "_9",
                                             "Ωmega",
                                             "名前",
                                             "\U0001D538",
                                             "٣",
                                             "123",
                                             "४२",
                                             " ",
                                             "\u3000",
                                             "\u2028",
                                             "\n",
                                             "\"é\"",
                                             "\"\\\"\"",
                                             "\"",
                                             "€",
                                             "\U0010FFFF",
                                             "\xc3",
                                             "\x80",
                                             "\xbf\xbf",
                                             "\xc0\xaf",
                                             "\xe0\x80\xaf",
                                             "\xed\xa0\x80",
                                             "\xf4\x90\x80\x80",
                                             "\xf8",
                                             "\xff",
                                             nul,
                                             std::string(40, 'z'),
                                             "\xe2\x82"};
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        inputs.push_back(random_input(pieces, seed, 40000));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "input " << i << " of " << inputs[i].size() << " bytes");
        expect_same_runs<trie_scanner_one_action<utf8_tokens>>(inputs[i]);
    }
}

}  // namespace

extern "C" int yywrap(void)
{
    return 1;
}
