// Deterministic corpora for the microbenchmarks: the same bytes on every run and machine.
#ifndef TABLESCAN_BENCH_CORPUS_HPP
#define TABLESCAN_BENCH_CORPUS_HPP

#include <cstddef>
#include <string>

namespace bench {

enum class corpus_kind { prose, source, mega };

// size bytes of English-like prose (words, punctuation, spaces, newlines); of C-like source
// (identifiers, numbers such as 42, 0x1f and 3.14, operators, braces); or of prose with "mega-"
// (also in runs) and "kludge" sprinkled in.
std::string make_corpus(corpus_kind kind, std::size_t size);

}  // namespace bench

#endif
