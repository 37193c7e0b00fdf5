// The fast token loop against the reference loop on the fuzzer's bytes. The first byte picks
// the scanner (wordtally's, moreecho's or tokentag's rules, tokentag's with words that read only
// their length, a keyword trie of some hundreds of states, or the C tokens of examples/, a large
// set whose walk skips runs), the rest is the input, scanned from memory and then, after
// yylex_destroy, from a stream. Each loop's run gives a record of every action (rule, yyleng,
// yylineno, yytext), the bytes written to yyout, and the fatal message if one ended it (a handler
// turns it into an exception); the two runs must give the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "c_tokens.hpp"
#include "length_only_tokentag.hpp"
#include "moreecho/moreecho_scanner.hpp"
#include "tablescan/give_back.hpp"
#include "tablescan/token_loop.hpp"
#include "tokentag/tokentag_scanner.hpp"
#include "trie_200.hpp"
#include "wordtally/wordtally_scanner.hpp"

extern "C" {
int64_t num_words = 0;
int64_t num_chars = 0;
}

namespace {

std::string records;

void record(int rule)
{
    records += std::to_string(rule) + " " + std::to_string(yyleng) + " " +
               std::to_string(yylineno) + ":" +
               std::string(yytext, static_cast<std::size_t>(yyleng)) + "\n";
}

template <class A>
constexpr auto recorded_action(A)
{
    if constexpr (std::is_same_v<A, tablescan::echo_token_action>) {
        return tablescan::echo_token;
    } else {
        return [](int rule) {
            record(rule);
            return tablescan::detail::run_declared(A{}, rule);
        };
    }
}

template <class P>
struct recorded {
    using tables = typename P::tables;
    static constexpr tablescan::runtime_variant variant = P::variant;
    static constexpr auto rules = std::apply(
        [](auto... actions) { return tablescan::rule_actions(recorded_action(actions)...); },
        P::rules.actions);
};

struct trie_scanner {
    using tables = trie_200::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = [] {
        constexpr auto keyword = [](int rule) { record(rule); };
        return [&]<std::size_t... K>(std::index_sequence<K...>)
        {
            return tablescan::rule_actions(((void)K, keyword)..., tablescan::echo_token);
        }
        (std::make_index_sequence<tables::num_rules - 1>{});
    }();
};

struct fatal_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_fatal(const char *message)
{
    throw fatal_error(message);
}

template <class S, bool fast>
void scan_to_the_end()
{
    while ((fast ? tablescan::fast_loop<S>() : tablescan::reference_loop<S>()) != 0) {
        if constexpr (requires { S::returned(); }) {
            S::returned();
        }
    }
}

// One scan of bytes, from memory or from a stream: what it recorded and wrote, and how it ended.
template <class S, bool fast>
std::string scan(const std::string &bytes, bool from_stream)
{
    records.clear();
    char *written = nullptr;
    std::size_t written_size = 0;
    FILE *out = open_memstream(&written, &written_size);
    FILE *in = nullptr;
    if (from_stream) {
        in = bytes.empty() ? std::tmpfile()
                           : fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
        yyset_in(in);
    } else {
        yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    yyset_out(out);
    // tokentag's actions write their lines to stdout: into the same record as the echoes, so
    // that their order is compared too.
    FILE *const saved_stdout = stdout;
    stdout = out;
    std::string ending = "end";
    try {
        scan_to_the_end<S, fast>();
    } catch (const fatal_error &e) {
        ending = e.what();
    }
    yylex_destroy();
    stdout = saved_stdout;
    std::fclose(out);
    if (in != nullptr) {
        std::fclose(in);
    }
    std::string result = records + "|" + std::string(written, written_size) + "|" + ending;
    if constexpr (requires { S::report(); }) {
        result += "|" + S::report();
    }
    std::free(written);
    return result;
}

// Both scans, from the state of a process that has not scanned yet: a teardown leaves kept
// text and a few other variables as they were, and the fast run must not hand them on.
template <class S, bool fast>
std::string run(const std::string &bytes)
{
    num_words = 0;
    num_chars = 0;
    yy_more_offset = 0;
    yy_prev_more_offset = 0;
    yy_hold_char = 0;
    yy_n_chars = 0;
    yy_did_buffer_switch_on_eof = 0;
    yytext_ptr = nullptr;
    yyleng = 0;
    yytext[0] = '\0';
    if constexpr (requires { S::values; }) {
        S::values = 0;
    }
    std::string result = scan<S, fast>(bytes, false);
    result += "|destroy|" + scan<S, fast>(bytes, true);
    return result;
}

template <class S>
void compare(const std::string &bytes)
{
    const std::string fast = run<S, true>(bytes);
    const std::string reference = run<S, false>(bytes);
    if (fast != reference) {
        std::fprintf(stderr, "the loops differ:\nfast      %s\nreference %s\n", fast.c_str(),
                     reference.c_str());
        std::abort();
    }
}

// The counters, the line count and the token text as code after the scan, or after a fatal
// error, sees them.
std::string counts_and_text()
{
    const auto length = std::min<std::int32_t>(std::max<std::int32_t>(yyleng, 0), YYLMAX - 1);
    return std::to_string(num_words) + " words " + std::to_string(num_chars) + " chars " +
           std::to_string(yylineno) + " lines, text " + std::to_string(yyleng) + ":" +
           std::string(yytext, static_cast<std::size_t>(length));
}

// wordtally's scanner as the program declares it, reported after each scan: its word action
// reads only the length, so the fast loop leaves the rest of a word's set-up undone, which the
// recorded scanners' calls rule out.
struct counted_wordtally : wordtally::scanner {
    static std::string report() { return counts_and_text(); }
};

// tokentag's tables with words that read only their length (length_only_tokentag.hpp).
struct length_only_tokentag : length_only_tokentag_rules {
    static std::string report() { return counts_and_text(); }
};

// Every rule of the C tokens recorded, the catch-all rule an echo.
struct c_tokens_scanner {
    using tables = c_tokens;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule)
    {
        record(rule);
        if (rule == tables::num_rules) {
            tablescan::echo();
        }
        return std::nullopt;
    }
};

// The C tokens with one action that reads its token in place, at yytext_ptr, so that the fast
// loop leaves the copy into yytext undone: a byte of longer tokens given back, and a value
// returned for every third rule, after which yytext, the bytes in place up to the 0 after the
// token and the byte held there are recorded as code after yylex reads them; after every fifth
// value that code keeps the text for the next token, whose own bytes the action records.
struct c_tokens_in_place {
    using tables = c_tokens;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr bool reads_token_in_place = true;
    static inline int values = 0;
    static std::optional<int> action(int rule)
    {
        const int own = yyleng - yy_prev_more_offset;
        records += std::to_string(rule) + " " + std::to_string(yyleng) + " " +
                   std::to_string(yylineno) + ":" +
                   std::string(yytext_ptr, static_cast<std::size_t>(own)) + "\n";
        if (rule < tables::num_rules && own >= 3) {
            tablescan::give_back<tables>(1);
        }
        return rule % 3 == 0 ? std::optional<int>(rule) : std::nullopt;
    }
    static void returned()
    {
        records += std::string("yytext:") + yytext + " in place " +
                   std::to_string(std::strlen(yytext_ptr)) + ", held " +
                   std::to_string(yy_hold_char) + "\n";
        if (++values % 5 == 0) {
            yy_keep_text();
        }
    }
};

}  // namespace

extern "C" int yywrap(void)
{
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    yyset_fatal_handler(throw_fatal);
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        // A first byte of 4 modulo 8 picks the scanner as the program declares it.
        if (data[0] % 8 == 4) {
            compare<counted_wordtally>(bytes);
        } else {
            compare<recorded<wordtally::scanner>>(bytes);
        }
        break;
    case 1:
        compare<recorded<moreecho::scanner>>(bytes);
        break;
    case 3:
        // A first byte of 7 modulo 8 picks tokentag's tables with words that read only their
        // length.
        if (data[0] % 8 == 7) {
            compare<length_only_tokentag>(bytes);
        } else {
            compare<recorded<tokentag::scanner>>(bytes);
        }
        break;
    default:
        // The trie's share split with the C tokens: a first byte of 6 modulo 8 picks them.
        // A first byte of 14 modulo 16 picks them with the action that reads its token in place.
        if (data[0] % 16 == 14) {
            compare<c_tokens_in_place>(bytes);
        } else if (data[0] % 8 == 6) {
            compare<c_tokens_scanner>(bytes);
        } else {
            compare<trie_scanner>(bytes);
        }
    }
    return 0;
}
