// Throughput of one filter's token loop over memory: the corpus is scanned in place with
// yy_scan_buffer, everything the actions write going to /dev/null, and the runtime is torn down
// after every pass.
//
//   micro_<filter> [benchmark flags] [--size=BYTES] [--prose=FILE] [--source=FILE] [--mega=FILE]
//
// Without a file the corpus of that kind is generated (4 MiB unless --size says otherwise).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "tablescan/buffer.h"
#include "tablescan/scanner.h"

namespace {

std::FILE *sink = nullptr;

// Scans text once per iteration. The filters' tag lines go to stdout, so stdout is pointed at
// the sink for the duration (glibc lets the stream variable be assigned).
void scan(benchmark::State &state, const std::string &text)
{
    std::vector<char> region(text.begin(), text.end());
    region.push_back('\0');
    region.push_back('\0');  // the two sentinel bytes yy_scan_buffer expects
    const auto size = static_cast<std::uint32_t>(region.size());
    std::FILE *const real_stdout = stdout;
    stdout = sink;
    for (auto _ : state) {
        if (yy_scan_buffer(region.data(), size) == nullptr) {
            state.SkipWithError("yy_scan_buffer refused the corpus");
            break;
        }
        yyout = sink;
        yylex();
        yylex_destroy();
    }
    stdout = real_stdout;
    if (!std::equal(text.begin(), text.end(), region.begin())) {
        state.SkipWithError("the scan left the corpus changed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

bool read_file(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::size_t size = std::size_t{4} << 20;
    const char *files[3] = {nullptr, nullptr, nullptr};
    constexpr std::string_view names[3] = {"prose", "source", "mega"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        bool known = false;
        if (arg.starts_with("--size=")) {
            size = std::strtoull(argv[i] + 7, nullptr, 10);
            known = size > 0;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string flag = "--" + std::string(names[k]) + "=";
            if (arg.starts_with(flag)) {
                files[k] = argv[i] + flag.size();
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr,
                         "usage: %s [benchmark flags] [--size=BYTES] [--prose=FILE] "
                         "[--source=FILE] [--mega=FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) {
        std::perror("/dev/null");
        return 2;
    }
    static std::string corpora[3];
    for (std::size_t k = 0; k < 3; ++k) {
        if (files[k] != nullptr) {
            if (!read_file(files[k], corpora[k])) {
                std::perror(files[k]);
                return 2;
            }
        } else {
            corpora[k] = bench::make_corpus(static_cast<bench::corpus_kind>(k), size);
        }
        const std::string name = std::string(TABLESCAN_PROGRAM_NAME "/") + std::string(names[k]);
        benchmark::RegisterBenchmark(name.c_str(), scan, std::cref(corpora[k]))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
