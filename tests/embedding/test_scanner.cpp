#include "test_scanner.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tablescan/token_loop.hpp"
#include "wordtally/wordtally_tables.hpp"

namespace embedding {

bool record_tokens = true;
long live_blocks = 0;
long failing_allocation = 0;
token_hook on_token;
std::function<int()> on_wrap;

namespace {

const variant_ops *running = &retried;

void record_token(int rule)
{
    std::fputc(rule == 1 ? '[' : '<', stdout);
    for (int i = 0; i < yyleng; ++i) {
        const char c = yytext[i];
        if (c == '\n') {
            std::fputs("\\n", stdout);
        } else if (c == '\0') {
            std::fputs("\\0", stdout);
        } else {
            std::fputc(c, stdout);
        }
    }
    std::fputc(rule == 1 ? ']' : '>', stdout);
}

template <bool retry_interrupted>
struct test_scanner {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant =
        retry_interrupted ? tablescan::interruption_is_retried : tablescan::interruption_is_fatal;

    static std::optional<int> action(int rule)
    {
        if (record_tokens) {
            record_token(rule);
        }
        if (on_token) {
            return on_token(rule);
        }
        return rule;
    }
};

// Runs one variant's token loop with that variant's input service in force.
template <bool retry_interrupted>
int lex_as(const variant_ops &ops)
{
    const variant_ops *const outer = running;
    running = &ops;
    const int result = tablescan::lex<test_scanner<retry_interrupted>>();
    running = outer;
    return result;
}

}  // namespace

const variant_ops retried{"retried", [] { return yylex(); },
                          [] { return tablescan::input<test_scanner<true>>(); }};
const variant_ops fatal{"fatal", [] { return lex_as<false>(fatal); },
                        [] { return tablescan::input<test_scanner<false>>(); }};

int input()
{
    return running->input();
}

void note(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
}

void scan_all(int (*lex)())
{
    while (lex() != 0) {
    }
}

FILE *stream_of(std::string_view bytes)
{
    FILE *stream = std::tmpfile();
    if (stream == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())) {
        std::abort();
    }
    std::rewind(stream);
    return stream;
}

std::string stack_shape()
{
    return std::to_string(yy_buffer_stack_top) + "/" + std::to_string(yy_buffer_stack_max);
}

}  // namespace embedding

// The allocation hooks, in place of the library's. Each block the runtime gets has guard bytes on
// both sides, checked when it is freed and, for the blocks still held, when the process exits
// (a fatal error included), so that a write outside a block shows in every build, not only under
// the address sanitizer. A broken guard is reported on standard error and ends the process.
namespace {

constexpr size_t guard_size = 32;
constexpr unsigned char guard_byte = 0xa5;

// Block -> size. Never destroyed, so that the check at exit can still use it. The blocks are
// held by their addresses with every bit inverted: the leak checker of a sanitizer build does not
// take them for references, so a block the runtime lost still shows as a leak.
std::map<std::uintptr_t, size_t> &held_blocks()
{
    static auto *blocks = new std::map<std::uintptr_t, size_t>;
    return *blocks;
}

std::uintptr_t key_of(void *block)
{
    return ~reinterpret_cast<std::uintptr_t>(block);
}

void *block_of(std::uintptr_t key)
{
    return reinterpret_cast<void *>(~key);
}

unsigned char *raw_of(void *block)
{
    return static_cast<unsigned char *>(block) - guard_size;
}

void check_guards(void *block, size_t size)
{
    const unsigned char *raw = raw_of(block);
    for (size_t i = 0; i < guard_size; ++i) {
        if (raw[i] != guard_byte || raw[guard_size + size + i] != guard_byte) {
            std::fputs("written outside a block of the runtime\n", stderr);
            std::_Exit(3);
        }
    }
}

void *guarded_alloc(size_t size)
{
    if (embedding::failing_allocation > 0 && --embedding::failing_allocation == 0) {
        return nullptr;
    }
    auto *raw = static_cast<unsigned char *>(std::malloc(size + 2 * guard_size));
    if (raw == nullptr) {
        return nullptr;
    }
    std::memset(raw, guard_byte, guard_size);
    std::memset(raw + guard_size + size, guard_byte, guard_size);
    void *block = raw + guard_size;
    held_blocks()[key_of(block)] = size;
    embedding::live_blocks = static_cast<long>(held_blocks().size());
    return block;
}

void guarded_free(void *block)
{
    const auto found = held_blocks().find(key_of(block));
    if (found == held_blocks().end()) {
        std::fputs("freed a block the runtime does not hold\n", stderr);
        std::_Exit(3);
    }
    check_guards(block, found->second);
    held_blocks().erase(found);
    embedding::live_blocks = static_cast<long>(held_blocks().size());
    std::free(raw_of(block));
}

[[maybe_unused]] const int check_at_exit = std::atexit([] {
    for (const auto &[key, size] : held_blocks()) {
        check_guards(block_of(key), size);
    }
});

}  // namespace

extern "C" void *yyalloc(size_t size)
{
    return guarded_alloc(size);
}

extern "C" void *yyrealloc(void *ptr, size_t size)
{
    void *block = guarded_alloc(size);
    if (ptr != nullptr && block != nullptr) {
        std::memcpy(block, ptr, std::min(size, held_blocks()[key_of(ptr)]));
        guarded_free(ptr);
    }
    return block;
}

extern "C" void yyfree(void *ptr)
{
    if (ptr != nullptr) {
        guarded_free(ptr);
    }
}

extern "C" int yylex(void)
{
    return embedding::lex_as<true>(embedding::retried);
}

extern "C" int yywrap(void)
{
    std::fputc('$', stdout);
    return embedding::on_wrap ? embedding::on_wrap() : 1;
}
