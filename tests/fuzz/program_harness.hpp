// The check that every program harness makes: the program's scanner, fed the same bytes from a
// copy in memory (yy_scan_bytes), from the caller's region in place (yy_scan_buffer) and from a
// stream read in blocks, must write exactly what a small reference model of the program writes.
//
// The reference is a model of the program's rules written with plain loops, plus the one place
// where the runtime's limits show: a token may not exceed YYLMAX - 1 bytes together with the
// kept text, however its bytes arrive. Where the model says the limit is exceeded by one or two
// bytes, the scan runs in a child process that must end with the runtime's message and status
// 2, after writing exactly the output of the tokens before; inputs further over the limit are
// skipped. Where the model says it is not reached, an exit of the scanner is a failure.
//
// A program's model is a type with
//
//   struct state;                                  what the program carries between tokens
//   static step scan_at(const bytes &in, size_t s); the token at s and how far its walk reads
//   static size_t kept(const state &);             bytes of kept text in front of the next token
//   static void emit(state &, const bytes &in, size_t s, const step &, std::string &out);
//   static void finish(const state &, std::string &out);  what the program writes at the end
//   static void before_run(), after_run(std::string &out); the program's own globals
//   static constexpr bool tags_on_stdout;          actions write to stdout as well as yyout
#ifndef TABLESCAN_FUZZ_PROGRAM_HARNESS_HPP
#define TABLESCAN_FUZZ_PROGRAM_HARNESS_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.hpp"
#include "tablescan/internal.h"

namespace fuzz {

using bytes = std::vector<unsigned char>;

// The token the automaton takes at a position: its length.
struct step {
    std::size_t length;
};

inline constexpr std::size_t block = YY_READ_CHUNK;
inline constexpr std::size_t longest_text = YYLMAX - 1;
inline constexpr const char *too_large_message = "token too large, exceeds YYLMAX\n";

inline bool is_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The fuzzer's bytes as input: a first byte below 0xC0 means the rest is the input as it is;
// otherwise the rest is a list of (count high, count low, byte) triples, so that short inputs
// reach the long tokens around the yytext limit and the block size.
inline bytes decode(const std::uint8_t *data, std::size_t size)
{
    // Runs long enough for a token past the state stack of a memory buffer (16386 entries).
    constexpr std::size_t longest_run = YY_STATE_STACK_ENTRIES + 1000;
    constexpr std::size_t longest_input = 4 * block;
    bytes in;
    if (size == 0) {
        return in;
    }
    if (data[0] < 0xC0) {
        in.assign(data + 1, data + size);
        return in;
    }
    for (std::size_t i = 1; i + 2 < size && in.size() < longest_input; i += 3) {
        const std::size_t count = ((std::size_t{data[i]} << 8 | data[i + 1]) % longest_run) + 1;
        in.insert(in.end(), std::min(count, longest_input - in.size()), data[i + 2]);
    }
    return in;
}

enum class source { copied_bytes, caller_region, block_stream };

inline const char *name_of(source how)
{
    switch (how) {
    case source::copied_bytes:
        return "yy_scan_bytes";
    case source::caller_region:
        return "yy_scan_buffer";
    default:
        return "stream";
    }
}

struct expectation {
    std::string output;      // with too_large, what is written before the failing token
    bool too_large = false;  // the run ends with the yytext message
    std::size_t excess = 0;  // with too_large, by how many bytes the text is over the limit
    std::int32_t lineno = 1;
};

// Runs the model over the input; what it gives does not depend on how the bytes arrive.
template <class M>
expectation reference(const bytes &in)
{
    expectation e;
    typename M::state st{};
    const std::size_t n = in.size();
    for (std::size_t s = 0; s < n;) {
        const step t = M::scan_at(in, s);
        const std::size_t room = longest_text - M::kept(st);
        if (t.length > room) {
            e.too_large = true;
            e.excess = t.length - room;
            return e;
        }
        for (std::size_t i = s; i < s + t.length; ++i) {
            e.lineno += in[i] == '\n';
        }
        M::emit(st, in, s, t, e.output);
        s += t.length;
    }
    M::finish(st, e.output);
    return e;
}

// One run of the scanner over the input; its output goes to out.
template <class M>
void scan(const bytes &in, source how, std::FILE *out)
{
    yy_more_offset = 0;  // a teardown keeps the kept text of the run before
    yy_prev_more_offset = 0;
    M::before_run();
    std::FILE *const saved_stdout = stdout;
    if (M::tags_on_stdout) {
        stdout = out;
    }
    std::vector<char> region;
    std::FILE *stream = nullptr;
    switch (how) {
    case source::copied_bytes:
        yy_scan_bytes(reinterpret_cast<const char *>(in.data()), static_cast<int32_t>(in.size()));
        break;
    case source::caller_region:
        region.assign(in.begin(), in.end());
        region.resize(in.size() + 2, '\0');
        if (yy_scan_buffer(region.data(), static_cast<uint32_t>(region.size())) == nullptr) {
            std::abort();
        }
        break;
    case source::block_stream:
        stream = in.empty() ? std::fopen("/dev/null", "r")
                            : fmemopen(const_cast<unsigned char *>(in.data()), in.size(), "r");
        if (stream == nullptr) {
            std::abort();
        }
        yyset_in(stream);
        break;
    }
    yyset_out(out);
    while (yylex() != 0) {
    }
    stdout = saved_stdout;
    std::fflush(out);
}

[[noreturn]] inline void mismatch(source how, const char *what, const std::string &expected,
                                  const std::string &actual)
{
    std::fprintf(stderr, "%s: %s differs (expected %zu bytes, got %zu)\n", name_of(how), what,
                 expected.size(), actual.size());
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
        ++i;
    }
    std::fprintf(stderr, "first difference at byte %zu\n", i);
    std::abort();
}

// Ends the child with the status it was given, before the fuzzer's and the leak checker's exit
// handlers run: they would take a planned exit of the scanner for a failure of the target.
inline void leave_child(int status, void *)
{
    std::fflush(nullptr);
    _exit(status);
}

template <class M>
void expect_too_large(const bytes &in, source how, const std::string &written_before)
{
    const harness::outcome ending = harness::run([&] {
        on_exit(leave_child, nullptr);
        scan<M>(in, how, stdout);
    });
    const std::string &out = ending.out;
    const std::string &err = ending.err;
    if (ending.status != 2) {
        std::fprintf(stderr,
                     "%s: expected exit status 2 for a token over the limit, got %d (signal %d)\n",
                     name_of(how), ending.status, ending.signal);
        std::abort();
    }
    if (err != too_large_message) {
        mismatch(how, "standard error", too_large_message, err);
    }
    if (out != written_before) {
        mismatch(how, "output before the limit", written_before, out);
    }
}

template <class M>
void check_one(const bytes &in, source how)
{
    const expectation e = reference<M>(in);
    if (e.too_large) {
        // A child process costs far more than a run; it is spent where an error of one byte in
        // the limit would show, and on a sample of the tokens too long for the state stack.
        const bool past_state_stack = e.excess > YY_STATE_STACK_ENTRIES - longest_text;
        if (e.excess <= 2 || (past_state_stack && in.size() % 8 == 0)) {
            expect_too_large<M>(in, how, e.output);
        }
        return;
    }
    char *text = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    scan<M>(in, how, out);
    const std::int32_t lineno = yyget_lineno();
    std::string actual(text, length);
    M::after_run(actual);
    std::fclose(out);
    std::free(text);
    std::FILE *const stream = how == source::block_stream ? yyget_in() : nullptr;
    yylex_destroy();
    if (stream != nullptr) {
        std::fclose(stream);
    }
    if (actual != e.output) {
        mismatch(how, "output", e.output, actual);
    }
    if (lineno != e.lineno) {
        std::fprintf(stderr, "%s: yylineno %d, expected %d\n", name_of(how), lineno, e.lineno);
        std::abort();
    }
}

template <class M>
int check_program(const std::uint8_t *data, std::size_t size)
{
    const bytes in = decode(data, size);
    for (const source how : {source::copied_bytes, source::caller_region, source::block_stream}) {
        check_one<M>(in, how);
    }
    return 0;
}

}  // namespace fuzz

#endif
