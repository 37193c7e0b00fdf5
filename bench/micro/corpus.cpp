/*
 * Builds benchmark text by drawing pieces from fixed word, identifier and operator tables with a
 * seeded generator. make_corpus appends one word with its separator, or one source line, at a time
 * until the requested size is reached, then trims the excess. All choices come from the one
 * generator it passes down, so adding, dropping or reordering a draw changes the text after it.
 * For source, the brace depth is carried from line to line as well.
 */
#include "corpus.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace bench {
namespace {

// xorshift64*: small, fast and the same everywhere.
class generator {
  public:
    // The seed must not be 0: shifts and xors keep a zero state at zero, and every draw would then
    // be 0.
    explicit generator(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    // A value in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>((next() >> 11) % n); }

    // An index drawn with weight 1 / (index + 1), a rough Zipf law over n entries.
    std::size_t zipf(std::size_t n)
    {
        // Rejection sampling: a uniform candidate i is kept with probability 1 / (i + 1), so 0 is
        // kept at once and 3 one time in four. n must not be 0, since below() divides by it.
        for (;;) {
            const std::size_t i = below(n);
            if (below(i + 1) == 0) {
                return i;
            }
        }
    }

  private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 64> common_words{
    "the",   "of",   "and",  "to",   "a",     "in",    "is",    "it",     "you",  "that", "he",
    "was",   "for",  "on",   "are",  "with",  "as",    "I",     "his",    "they", "be",   "at",
    "one",   "have", "this", "from", "or",    "had",   "by",    "not",    "word", "but",  "what",
    "some",  "we",   "can",  "out",  "other", "were",  "all",   "there",  "when", "up",   "use",
    "your",  "how",  "said", "an",   "each",  "she",   "which", "their",  "time", "will", "way",
    "about", "many", "then", "them", "write", "would", "like",  "number", "Sound"};

constexpr std::array<std::string_view, 16> syllables{
    "ba", "ke", "li", "mo", "nu", "ra", "se", "ti", "vo", "st", "th", "ch", "an", "er", "in", "ng"};

void append_word(std::string &out, generator &g)
{
    const std::size_t pick = g.zipf(256);
    if (pick < common_words.size()) {
        out += common_words[pick];
        return;
    }
    // A made-up word whose syllables follow from its rank, so that rare words recur.
    std::size_t code = pick;
    // Ranks here are 64 to 255, so each gives two syllables, low digit first in base 16: 64 gives
    // digits 0 and 4, "banu".
    do {
        out += syllables[code % syllables.size()];
        code /= syllables.size();
    } while (code != 0);
}

void append_separator(std::string &out, generator &g)
{
    const std::size_t r = g.below(100);
    // The bounds are cumulative percentages: 78% blanks, 6% commas, 5% full stops, 6% newlines,
    // and so on.
    out += r < 78   ? " "
           : r < 84 ? ", "
           : r < 89 ? ". "
           : r < 95 ? "\n"
           : r < 96 ? "-"
           : r < 97 ? "'s "
           : r < 98 ? " 42 "
                    : "; ";
}

void append_prose(std::string &out, generator &g, bool mega)
{
    if (mega) {
        const std::size_t r = g.below(1000);
        // Out of 1000, 40 get one "mega-", 8 get two, 2 get three and 950 none.
        out += r < 40 ? "mega-" : r < 48 ? "mega-mega-" : r < 50 ? "mega-mega-mega-" : "";
        if (g.below(50) == 0) {
            out += "kludge";
        } else {
            append_word(out, g);
        }
    } else {
        append_word(out, g);
    }
    append_separator(out, g);
}

constexpr std::array<std::string_view, 24> identifiers{
    "buf",  "len",   "count", "node", "next",  "ptr",   "size",    "idx",
    "tmp",  "value", "key",   "hash", "state", "table", "entry",   "data",
    "head", "tail",  "x",     "y2",   "i",     "j",     "buf_len", "nodeCount"};
constexpr std::array<std::string_view, 8> numbers{"42",   "0x1f", "3.14", "7",
                                                  "1000", "0",    "1e9",  "255"};
constexpr std::array<std::string_view, 12> operators{
    " + ", " - ", " * ", " / ", " == ", " != ", " < ", " && ", " || ", "->", " = ", ", "};

void append_source_line(std::string &out, generator &g, int &depth)
{
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
    auto ident = [&] { out += identifiers[g.below(identifiers.size())]; };
    auto number = [&] { out += numbers[g.below(numbers.size())]; };
    const std::size_t r = g.below(10);
    // A draw whose depth test fails falls through: at depth 4 an opening draw closes a block
    // instead, and at depth 0 a closing draw becomes a comment.
    if (r < 2 && depth < 4) {
        out += "if (";
        ident();
        out += operators[g.below(operators.size())];
        number();
        out += ") {\n";
        ++depth;
    } else if (r < 4 && depth > 0) {
        // Takes back one level of the indentation just written, so that the brace lines up with
        // its "if"; depth > 0 guarantees the four blanks are there.
        out.resize(out.size() - 4);
        out += "}\n";
        --depth;
    } else if (r < 5) {
        out += "/* ";
        for (int k = 0; k < 5; ++k) {
            append_word(out, g);
            out += ' ';
        }
        out += "*/\n";
    } else {
        ident();
        out += " = ";
        ident();
        out += operators[g.below(operators.size())];
        number();
        out += operators[g.below(operators.size())];
        ident();
        out += "[";
        number();
        out += "];\n";
    }
}

}  // namespace

std::string make_corpus(corpus_kind kind, std::size_t size)
{
    // Adding the kind gives each corpus its own sequence.
    generator g(0x7461626c657363ULL + static_cast<std::uint64_t>(kind));
    std::string out;
    out.reserve(size + 256);
    int depth = 0;
    while (out.size() < size) {
        if (kind == corpus_kind::source) {
            append_source_line(out, g, depth);
        } else {
            append_prose(out, g, kind == corpus_kind::mega);
        }
    }
    // The cut may fall inside a word or leave braces and a comment open.
    out.resize(size);
    return out;
}

}  // namespace bench
