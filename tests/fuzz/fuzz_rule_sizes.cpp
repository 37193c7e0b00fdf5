// The rule compiler at run time on rule lists of hostile sizes: deep nesting, long literals,
// many rules, many states, stacked repetitions and counts over nothing. The input is a program
// of three-byte steps that builds the list; each step's bytes scale a shape up to the format's
// limits and past them. Every list must end in one of the compiler's own refusals or in tables
// a scan can walk; the run's time and memory are bounded by the fuzzer's -timeout and
// -rss_limit_mb (tests/fuzz/run, the smoke test), so a list the compiler is slow on fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "table_walk.hpp"
#include "tablescan/rules.hpp"

namespace {

std::string hex_byte(int b)
{
    static constexpr char hex[] = "0123456789abcdef";
    return std::string{'\\', 'x', hex[b >> 4 & 15], hex[b & 15]};
}

// The list a program of steps builds. Each step is (shape, a, b).
std::vector<std::string> build_list(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> rules;
    std::string current = "a";
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const int a = data[i + 1];
        const int b = data[i + 2];
        switch (data[i] % 9) {
        case 0: {  // a literal of up to 20400 bytes over b + 1 byte values
            std::string text = "\"";
            for (int n = 0; n < a * 80; ++n) {
                text += hex_byte(1 + n % (b + 1) % 255);
            }
            current += a == 0 ? "x" : text + "\"";
            break;
        }
        case 1:  // groups nested up to 40 deep
            current = std::string(static_cast<std::size_t>(b % 41), '(') + current +
                      std::string(static_cast<std::size_t>(b % 41), ')');
            break;
        case 2:  // a count over the whole pattern
            current = "(" + current + ")" +
                      (b == 255 ? "{" + std::to_string(a) + ",}"
                       : a <= b ? "{" + std::to_string(a) + "," + std::to_string(b) + "}"
                                : "{" + std::to_string(a) + "}");
            break;
        case 3:  // up to 51000 stacked repetition operators
            for (int n = 0; n < a * 200; ++n) {
                current += "+*?"[(n + b) % 3];
            }
            break;
        case 4: {  // counts over nothing: ((x{0}){b}){b}...
            std::string nothing = "x{0}";
            for (int n = 0; n < a % 6; ++n) {
                nothing = "(" + nothing + "){" + std::to_string(b) + "}";
            }
            current += "(" + nothing + ")";
            break;
        }
        case 5:  // up to 5100 alternatives
            for (int n = 0; n < a * 20; ++n) {
                current += "|" + hex_byte((b + n) % 256);
            }
            break;
        case 6:  // the next rule
            if (rules.size() < 400) {
                rules.push_back(current);
            }
            current = hex_byte(a) + hex_byte(b);
            break;
        case 7:  // up to 256 one-byte rules
            for (int n = 0; n <= a && rules.size() < 400; ++n) {
                rules.push_back(hex_byte((b + n) % 256));
            }
            break;
        case 8:  // an automaton of up to 2^(b % 20) states
            current += "(a|b)*a(a|b){" + std::to_string(b % 20) + "}";
            break;
        }
    }
    rules.push_back(current);
    return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string> rules = build_list(data, size);
    const std::vector<std::string_view> patterns(rules.begin(), rules.end());
    const auto r = tablescan::rules::compile(patterns);
    if (!r.ok()) {
        if (r.error.rule < 0 || r.error.rule > static_cast<int>(patterns.size()) + 1) {
            std::fprintf(stderr, "a fault outside the list: %s\n",
                         tablescan::rules::describe(r.error).c_str());
            std::abort();
        }
        return 0;
    }
    // The tables must hold for a scan over bytes of every kind.
    std::string input;
    for (int b = 0; b < 256; ++b) {
        input += static_cast<char>(b);
        input += "ab";
    }
    (void)rules_test::tokenize(r.tables, input);
    return 0;
}
