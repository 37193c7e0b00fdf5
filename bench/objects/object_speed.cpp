// Scanner objects against the process-wide scanner on the same table set and bytes, in one run:
// pulled (a token returned to the caller each time) and pushed (an action counting each token),
// each way scanning the file from memory in place, alternated over rounds; prints the median
// speed of each and its ratio to the process-wide scanner's, and checks that all count the same.
// A token longer than the process-wide scanner's text (a long comment of the C headers) is
// taken as the C tokenizer example takes it: the longest match on the same tables, counted by
// the bench, and the scan starts again after it; an object scans it as any other.
//
//   object_speed FILE [ROUNDS]
//
// Built twice (bench/CMakeLists.txt): over tokentag's rules and over the C tokenizer's.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tablescan/longest_match.hpp"
#include "tablescan/scanner_object.hpp"
#include "tablescan/token_loop.hpp"

#if defined(OBJECT_SPEED_C_TOKENS)
#include "c_tokens.hpp"
using speed_tables = c_tokens;
#else
#include <string_view>

#include "tablescan/rules.hpp"
struct tokentag_rules {
    static constexpr std::array<std::string_view, 2> patterns = {"[0-9]+", "[A-Za-z][A-Za-z0-9]*"};
};
using speed_tables = tablescan::rule_tables<tokentag_rules>;
#endif

namespace {

std::array<long, speed_tables::num_rules + 1> counts{};

template <std::size_t... I>
constexpr auto counting_rules(std::index_sequence<I...>)
{
    return tablescan::rule_actions(
        ((void)I, [](int rule) { ++counts[static_cast<std::size_t>(rule)]; })...);
}

// Every token counted by an action.
struct pushed {
    using tables = speed_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules =
        counting_rules(std::make_index_sequence<speed_tables::num_rules>{});
};

// Every token returned, for the process-wide scanner.
struct pulled_process_wide {
    using tables = speed_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule) { return rule; }
};

struct pulled_object {
    using tables = speed_tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
};

using clock_type = std::chrono::steady_clock;

double seconds_of(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

long total()
{
    long sum = 0;
    for (const long c : counts) {
        sum += c;
    }
    counts = {};
    return sum;
}

// The process-wide scanner ends the scan with this message at a token longer than its text;
// the fatal handler then throws.
constexpr const char *token_too_large = "token too large, exceeds YYLMAX";

struct long_token {};

void leave_on_long_token(const char *message)
{
    if (std::strcmp(message, token_too_large) == 0) {
        throw long_token{};
    }
}

// Every token of the process-wide scanner, returned and counted, or counted by the actions.
// Named apart from the ways that run them, so that callgrind's --toggle-collect of a way's name
// collects each way once.
void pulled_by_lex()
{
    for (int rule; (rule = tablescan::lex<pulled_process_wide>()) != 0;) {
        ++counts[static_cast<std::size_t>(rule)];
    }
}

void pushed_by_lex()
{
    while (tablescan::lex<pushed>() != 0) {
    }
}

// Runs scan on the region in place with the process-wide scanner, from its start and again
// after each token too long for the token text, which is counted here. bytes: the region's
// bytes as they were, which put back what the failed scan wrote into it.
template <void (*scan)()>
void scan_process_wide(std::string &region, const std::string &bytes)
{
    char *from = region.data();
    char *const end = region.data() + bytes.size();
    for (;;) {
        yy_scan_buffer(from, static_cast<uint32_t>(end - from + 2));
        try {
            scan();
            yylex_destroy();
            return;
        } catch (const long_token &) {
        }
        from = yy_c_buf_p;  // the long token's first byte: every token before it is set up
        yylex_destroy();
        std::memcpy(from, bytes.data() + (from - region.data()),
                    static_cast<std::size_t>(end - from));
        const auto [length, rule] = tablescan::longest_match<speed_tables>(from, end);
        ++counts[static_cast<std::size_t>(rule)];
        from += length;
    }
}

double process_wide_pull(std::string &region, const std::string &bytes, long &tokens)
{
    const auto start = clock_type::now();
    scan_process_wide<pulled_by_lex>(region, bytes);
    const double s = seconds_of(start);
    tokens = total();
    return s;
}

double process_wide_push(std::string &region, const std::string &bytes, long &tokens)
{
    const auto start = clock_type::now();
    scan_process_wide<pushed_by_lex>(region, bytes);
    const double s = seconds_of(start);
    tokens = total();
    return s;
}

double object_pull(std::string &region, const std::string &, long &tokens)
{
    const auto start = clock_type::now();
    {
        tablescan::scanner<pulled_object> s{std::span<char>(region)};
        while (const tablescan::token t = s.next()) {
            ++counts[static_cast<std::size_t>(t.rule)];
        }
    }
    const double s = seconds_of(start);
    tokens = total();
    return s;
}

double object_push(std::string &region, const std::string &, long &tokens)
{
    const auto start = clock_type::now();
    {
        tablescan::scanner<pushed> s{std::span<char>(region)};
        while (s.scan() != 0) {
        }
    }
    const double s = seconds_of(start);
    tokens = total();
    return s;
}

}  // namespace

extern "C" int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: object_speed FILE [ROUNDS]\n", stderr);
        return 2;
    }
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 7;
    std::FILE *f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::string bytes;
    for (int c; (c = std::getc(f)) != EOF;) {
        bytes += static_cast<char>(c);
    }
    std::fclose(f);
    (void)yyset_fatal_handler(leave_on_long_token);
    struct way {
        const char *name;
        double (*run)(std::string &, const std::string &, long &);
        std::vector<double> times;
        long tokens;
    };
    std::array<way, 4> ways = {{{"process-wide, pulled", process_wide_pull, {}, 0},
                                {"object, pulled", object_pull, {}, 0},
                                {"process-wide, pushed", process_wide_push, {}, 0},
                                {"object, pushed", object_push, {}, 0}}};
    for (int round = 0; round <= rounds; ++round) {
        for (way &w : ways) {
            std::string region = bytes;
            region.append(2, '\0');
            const double s = w.run(region, bytes, w.tokens);
            if (round > 0) {  // the first round warms up
                w.times.push_back(s);
            }
        }
    }
    int status = 0;
    double base = 0;
    for (way &w : ways) {
        std::sort(w.times.begin(), w.times.end());
        const double median = w.times[w.times.size() / 2];
        const bool process_wide = w.name[0] == 'p';
        if (process_wide) {
            base = median;
        }
        std::printf("%-22s %8.1f MB/s  %5.3f of the process-wide time  %ld tokens\n", w.name,
                    static_cast<double>(bytes.size()) / median / 1e6, median / base, w.tokens);
        if (w.tokens != ways[0].tokens) {
            std::fprintf(stderr, "%s counted %ld tokens, not %ld\n", w.name, w.tokens,
                         ways[0].tokens);
            status = 1;
        }
    }
    return status;
}
