// Scanners over large generated table sets (keyword tries, keyword_trie.cpp), against a matcher
// that reads the compressed tables directly: every token's rule, text, length and line number,
// and the bytes written, over the same input from memory and from a stream read in blocks.
//
// The sets straddle the sizes at which the runtime changes how it holds the dense automaton:
// the largest expanded when compiled (and with the most classes), then sets filled at the first
// yylex with 8-bit and 16-bit state numbers, and one of some thousands of states.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tablescan/token_loop.hpp"
#include "trie_127.hpp"
#include "trie_200.hpp"
#include "trie_4000.hpp"
#include "trie_700.hpp"

namespace {

static_assert(tablescan::dense_automaton<trie_127::tables>::when_compiled);
static_assert(!tablescan::dense_automaton<trie_200::tables>::when_compiled);
static_assert(sizeof(tablescan::dense_automaton<trie_200::tables>::state_type) == 1);
static_assert(sizeof(tablescan::dense_automaton<trie_700::tables>::state_type) == 2);

struct token {
    int rule;
    std::string text;
    int lineno;

    bool operator==(const token &) const = default;
};

std::ostream &operator<<(std::ostream &out, const token &t)
{
    out << "rule " << t.rule << " line " << t.lineno << " \"";
    for (const char c : t.text) {
        if (c >= ' ' && c < 127) {
            out << c;
        } else {
            out << "\\x" << std::hex << (static_cast<unsigned>(c) & 0xFFu) << std::dec;
        }
    }
    return out << '"';
}

// What a scan gives: the tokens whose actions ran, and what those actions wrote.
struct scan_result {
    std::vector<token> tokens;
    std::string output;
};

// The transition step as the format defines it, written out on the tables' arrays.
template <class T>
int step(int s, int c)
{
    while (T::yy_chk[static_cast<std::size_t>(T::yy_base[static_cast<std::size_t>(s)] + c)] != s) {
        s = T::yy_def[static_cast<std::size_t>(s)];
        if (s >= T::template_threshold) {
            c = T::yy_meta[static_cast<std::size_t>(c)];
        }
    }
    return T::yy_nxt[static_cast<std::size_t>(T::yy_base[static_cast<std::size_t>(s)] + c)];
}

// Longest match, the earliest rule winning; a real NUL takes the NUL class. Rule 'catch-all'
// echoes, the keyword rules write nothing.
template <class T>
scan_result reference(std::string_view in)
{
    scan_result r;
    int lineno = 1;
    std::size_t at = 0;
    while (at < in.size()) {
        int s = 1;
        std::size_t end = at;
        int rule = 0;
        for (std::size_t i = at; i < in.size(); ++i) {
            const auto byte = static_cast<unsigned char>(in[i]);
            s = step<T>(s, byte == 0 ? T::nul_class : T::yy_ec[byte]);
            if (s == T::jam_state) {
                break;
            }
            const int lp = T::yy_accept[static_cast<std::size_t>(s)];
            if (lp < T::yy_accept[static_cast<std::size_t>(s) + 1]) {
                end = i + 1;
                rule = T::yy_acclist[static_cast<std::size_t>(lp)];
            }
            if (T::yy_base[static_cast<std::size_t>(s)] == T::jam_base) {
                break;
            }
        }
        const std::string text(in.substr(at, end - at));
        if (T::yy_rule_can_match_eol[static_cast<std::size_t>(rule)] != 0) {
            for (const char c : text) {
                lineno += c == '\n';
            }
        }
        r.tokens.push_back({rule, text, lineno});
        if (rule == T::num_rules) {
            r.output += text;
        }
        at = end;
    }
    return r;
}

scan_result *recording = nullptr;

template <class T>
struct trie_scanner {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        recording->tokens.push_back({rule, std::string(yytext, static_cast<std::size_t>(yyleng)),
                                     static_cast<int>(yylineno)});
        if (rule == T::num_rules) {
            tablescan::echo();
        }
        return std::nullopt;
    }
};

std::string contents(FILE *stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    int c;
    while ((c = std::getc(stream)) != EOF) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

enum class source { memory, stream };

template <class T>
scan_result scan(std::string_view in, source from)
{
    scan_result r;
    recording = &r;
    FILE *const out = std::tmpfile();
    FILE *in_stream = nullptr;
    if (from == source::memory) {
        yy_scan_bytes(in.data(), static_cast<int32_t>(in.size()));
    } else {
        in_stream = std::tmpfile();
        std::fwrite(in.data(), 1, in.size(), in_stream);
        std::rewind(in_stream);
        yyset_in(in_stream);
    }
    yyset_out(out);
    while (tablescan::lex<trie_scanner<T>>() != 0) {
    }
    r.output = contents(out);
    yylex_destroy();
    std::fclose(out);
    if (in_stream != nullptr) {
        std::fclose(in_stream);
    }
    recording = nullptr;
    return r;
}

// Keywords whole, cut short and run on, letter runs that are no keyword, and bytes outside the
// letters, the NUL among them; long enough for many refills.
template <class T, std::size_t K>
std::string input_of(const char *const (&keywords)[K], std::uint32_t seed)
{
    std::uint32_t random = seed;
    const auto next = [&random](std::uint32_t bound) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % bound;
    };
    const std::string_view others("\n \t\0", 4);
    const auto letter = [&] {
        return static_cast<char>(static_cast<unsigned char>('!' + next(T::num_classes - 2)));
    };
    std::string in;
    while (in.size() < 40000) {
        const std::string_view word = keywords[next(K)];
        switch (next(5)) {
        case 0:
        case 1:
            in += word;
            break;
        case 2:
            in += word.substr(0, next(static_cast<std::uint32_t>(word.size())));
            break;
        case 3:
            in += word;
            in += letter();
            break;
        default:
            for (std::uint32_t n = next(12); n > 0; --n) {
                in += letter();
            }
        }
        in += others[next(static_cast<std::uint32_t>(others.size()))];
    }
    return in;
}

template <class T, std::size_t K>
void expect_scans_match(const char *const (&keywords)[K])
{
    for (const std::uint32_t seed : {1u, 2u}) {
        const std::string in = input_of<T>(keywords, seed);
        const scan_result expected = reference<T>(in);
        for (const source from : {source::memory, source::stream}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", from "
                                            << (from == source::memory ? "memory" : "a stream"));
            const scan_result got = scan<T>(in, from);
            ASSERT_EQ(got.tokens.size(), expected.tokens.size());
            for (std::size_t i = 0; i < got.tokens.size(); ++i) {
                ASSERT_EQ(got.tokens[i], expected.tokens[i]) << "token " << i;
            }
            EXPECT_EQ(got.output, expected.output);
        }
    }
}

TEST(LargeTables, LargestSetExpandedWhenCompiled)
{
    expect_scans_match<trie_127::tables>(trie_127::keywords);
}

TEST(LargeTables, SetFilledAtFirstScanWithByteStates)
{
    expect_scans_match<trie_200::tables>(trie_200::keywords);
}

TEST(LargeTables, SetFilledAtFirstScanWithSixteenBitStates)
{
    expect_scans_match<trie_700::tables>(trie_700::keywords);
}

TEST(LargeTables, SetOfThousandsOfStates)
{
    expect_scans_match<trie_4000::tables>(trie_4000::keywords);
}

// A scanner whose first action tears the scanner down and gives it a new buffer.
template <class T>
struct tearing_scanner {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static inline std::string_view next_input;
    static inline FILE *out = nullptr;

    static std::optional<int> action(int rule)
    {
        trie_scanner<T>::action(rule);
        if (!next_input.empty()) {
            yylex_destroy();
            yy_scan_bytes(next_input.data(), static_cast<int32_t>(next_input.size()));
            yyset_out(out);
            next_input = {};
        }
        return std::nullopt;
    }
};

// After the teardown the scan goes on over the new buffer from its start, on line 1, as a fresh
// scanner would: the first token walked there sets the scanner up again before it is matched.
TEST(LargeTables, ActionTearsTheScannerDownAndScansANewBuffer)
{
    using T = trie_200::tables;
    const std::string first = input_of<T>(trie_200::keywords, 3);
    const std::string second = input_of<T>(trie_200::keywords, 4);
    scan_result expected = reference<T>(second);
    const token first_token = reference<T>(first).tokens.front();
    expected.tokens.insert(expected.tokens.begin(), first_token);
    if (first_token.rule == T::num_rules) {
        expected.output.insert(0, first_token.text);
    }

    scan_result got;
    recording = &got;
    tearing_scanner<T>::out = std::tmpfile();
    tearing_scanner<T>::next_input = second;
    yy_scan_bytes(first.data(), static_cast<int32_t>(first.size()));
    yyset_out(tearing_scanner<T>::out);
    while (tablescan::lex<tearing_scanner<T>>() != 0) {
    }
    got.output = contents(tearing_scanner<T>::out);
    yylex_destroy();
    std::fclose(tearing_scanner<T>::out);
    recording = nullptr;

    ASSERT_EQ(got.tokens.size(), expected.tokens.size());
    for (std::size_t i = 0; i < got.tokens.size(); ++i) {
        ASSERT_EQ(got.tokens[i], expected.tokens[i]) << "token " << i;
    }
    EXPECT_EQ(got.output, expected.output);
}

}  // namespace

// Each scan ends at the end of its input.
extern "C" int yywrap(void)
{
    return 1;
}
