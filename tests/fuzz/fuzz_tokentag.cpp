// tokentag's scanner against a model: a NUMBER line per run of digits, a WORD line per letter
// with the letters and digits after it, every other byte copied. The tag lines go to stdout,
// which the harness points at the same stream as yyout, as in the program.
#include "program_harness.hpp"

namespace {

struct tokentag_model {
    struct state {};
    static constexpr bool tags_on_stdout = true;

    static fuzz::step scan_at(const fuzz::bytes &in, std::size_t s)
    {
        std::size_t e = s;
        if (fuzz::is_digit(in[s])) {
            while (e < in.size() && fuzz::is_digit(in[e])) {
                ++e;
            }
        } else if (fuzz::is_letter(in[s])) {
            ++e;
            while (e < in.size() && (fuzz::is_letter(in[e]) || fuzz::is_digit(in[e]))) {
                ++e;
            }
        } else {
            return {1};
        }
        return {e - s};
    }
    static std::size_t kept(const state &) { return 0; }
    static void emit(state &, const fuzz::bytes &in, std::size_t s, const fuzz::step &,
                     std::string &out)
    {
        if (fuzz::is_digit(in[s])) {
            out += "NUMBER\n";
        } else if (fuzz::is_letter(in[s])) {
            out += "WORD\n";
        } else {
            out.push_back(static_cast<char>(in[s]));
        }
    }
    static void finish(const state &, std::string &) {}
    static void before_run() {}
    static void after_run(std::string &) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::check_program<tokentag_model>(data, size);
}
