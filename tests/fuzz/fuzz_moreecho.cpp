// moreecho's scanner against a model: every byte copied, and each "mega-" written again in front
// of the next token, so that a run of them accumulates.
#include <string_view>

#include "program_harness.hpp"

namespace {

struct moreecho_model {
    struct state {
        std::string kept;
    };
    static constexpr bool tags_on_stdout = false;

    // Length of the longest prefix of word at s.
    static std::size_t prefix(const fuzz::bytes &in, std::size_t s, std::string_view word)
    {
        std::size_t p = 0;
        while (p < word.size() && s + p < in.size() &&
               in[s + p] == static_cast<unsigned char>(word[p])) {
            ++p;
        }
        return p;
    }

    // A keyword is taken whole; a part of one is walked to the byte that breaks it, then only
    // its first byte is taken.
    static fuzz::step scan_at(const fuzz::bytes &in, std::size_t s)
    {
        for (const std::string_view word :
             {std::string_view("mega-"), std::string_view("kludge")}) {
            if (in[s] != static_cast<unsigned char>(word[0])) {
                continue;
            }
            const std::size_t p = prefix(in, s, word);
            if (p == word.size()) {
                return {p};
            }
            return {1};
        }
        return {1};
    }
    static std::size_t kept(const state &st) { return st.kept.size(); }
    static void emit(state &st, const fuzz::bytes &in, std::size_t s, const fuzz::step &t,
                     std::string &out)
    {
        const char *const token = reinterpret_cast<const char *>(in.data()) + s;
        out += st.kept;
        out.append(token, t.length);
        if (t.length == 5 && in[s] == 'm') {
            st.kept.append(token, t.length);
        } else {
            st.kept.clear();
        }
    }
    static void finish(const state &, std::string &) {}
    static void before_run() {}
    static void after_run(std::string &) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::check_program<moreecho_model>(data, size);
}
