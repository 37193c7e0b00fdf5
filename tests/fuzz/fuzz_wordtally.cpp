// wordtally's scanner against a model: words removed and counted, every other byte copied.
#include <cinttypes>
#include <cstdio>

#include "counters.h"
#include "program_harness.hpp"

namespace {

// Holds the rules that fuzz::check_program tests the real scanner against. On the model side,
// scan_at measures a token, emit applies it to the state and finish adds the totals. On the
// scanner's side, before_run clears the global counters and after_run appends them to what was
// written. Both totals pass through count_line, so a wrong count shows as a difference in the
// output.
struct wordtally_model {
    struct state {
        std::int64_t words = 0;
        std::int64_t letters = 0;
    };
    static constexpr bool tags_on_stdout = false;

    static fuzz::step scan_at(const fuzz::bytes &in, std::size_t s)
    {
        if (!fuzz::is_letter(in[s])) {
            return {1};
        }
        std::size_t e = s;
        // The bounds test comes first because a word may end the input. For "ab1" from 0, e stops
        // at 2 and the step is 2 bytes.
        while (e < in.size() && fuzz::is_letter(in[e])) {
            ++e;
        }
        return {e - s};
    }
    static std::size_t kept(const state &) { return 0; }
    static void emit(state &st, const fuzz::bytes &in, std::size_t s, const fuzz::step &t,
                     std::string &out)
    {
        if (fuzz::is_letter(in[s])) {
            ++st.words;
            st.letters += static_cast<std::int64_t>(t.length);
        } else {
            out.push_back(static_cast<char>(in[s]));
        }
    }
    static void finish(const state &st, std::string &out)
    {
        out += count_line(st.words, st.letters);
    }
    static void before_run()
    {
        num_words = 0;
        num_chars = 0;
    }
    static void after_run(std::string &out) { out += count_line(num_words, num_chars); }

    static std::string count_line(std::int64_t words, std::int64_t letters)
    {
        char line[64];
        std::snprintf(line, sizeof line, "%" PRId64 " words %" PRId64 " chars\n", words, letters);
        return line;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::check_program<wordtally_model>(data, size);
}
