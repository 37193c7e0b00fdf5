// Time of the rule compiler at run time, the build step's work, for rule lists of the kinds
// people write: an identifier rule on the XID properties in UTF-8 mode, the same with numbers and
// blanks by their properties, and any character.
//
//   micro_compile_rules [benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "tablescan/rules/compile.hpp"

namespace {

using tablescan::rules::encoding;

void compile_list(benchmark::State &state, std::span<const std::string_view> patterns,
                  encoding text)
{
    for (auto _ : state) {
        const auto r = tablescan::rules::compile(patterns, tablescan::rules::route::run_time, text);
        if (!r.ok()) {
            state.SkipWithError(r.error.message);
            break;
        }
        benchmark::DoNotOptimize(r.tables.yy_nxt.data());
        state.counters["states"] = r.tables.last_state;
        state.counters["classes"] = r.tables.num_classes;
    }
}

constexpr std::array<std::string_view, 1> xid_identifier = {"\\p{XID_Start}\\p{XID_Continue}*"};
constexpr std::array<std::string_view, 3> unicode_words = {"[\\p{XID_Start}_]\\p{XID_Continue}*",
                                                           "\\p{Nd}+", "\\p{White_Space}+"};
constexpr std::array<std::string_view, 2> any_character = {".", "\\n"};

void xid_identifier_rule(benchmark::State &state)
{
    compile_list(state, xid_identifier, encoding::utf8);
}
void identifier_number_blank_rules(benchmark::State &state)
{
    compile_list(state, unicode_words, encoding::utf8);
}
void any_character_rule(benchmark::State &state)
{
    compile_list(state, any_character, encoding::utf8);
}

BENCHMARK(xid_identifier_rule)->Unit(benchmark::kMillisecond);
BENCHMARK(identifier_number_blank_rules)->Unit(benchmark::kMillisecond);
BENCHMARK(any_character_rule)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
