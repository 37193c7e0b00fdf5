// Allocation hooks in place of the runtime's own (the runtime library is static, so these win
// at link time): every block carries guard bytes after its end, checked when the block is
// resized or freed, so that a write past a buffer's bytes ends the run with a message instead of
// going unseen.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tablescan/buffer.h"

namespace {

constexpr std::size_t header = 16;  // the block's size, keeping the alignment of malloc
constexpr std::size_t guard = 16;
constexpr unsigned char guard_byte = 0xA5;

void *guarded(void *raw, std::size_t size)
{
    auto *bytes = static_cast<unsigned char *>(raw);
    std::memcpy(bytes, &size, sizeof size);
    std::memset(bytes + header + size, guard_byte, guard);
    return bytes + header;
}

unsigned char *checked(void *ptr)
{
    auto *bytes = static_cast<unsigned char *>(ptr) - header;
    std::size_t size = 0;
    std::memcpy(&size, bytes, sizeof size);
    for (std::size_t i = 0; i < guard; ++i) {
        if (bytes[header + size + i] != guard_byte) {
            std::fprintf(stderr, "written past the end of a block of %zu bytes\n", size);
            std::abort();
        }
    }
    return bytes;
}

}  // namespace

extern "C" {

void *yyalloc(size_t size)
{
    void *raw = std::malloc(header + size + guard);
    return raw == nullptr ? nullptr : guarded(raw, size);
}

void *yyrealloc(void *ptr, size_t size)
{
    if (ptr == nullptr) {
        return yyalloc(size);
    }
    void *raw = std::realloc(checked(ptr), header + size + guard);
    return raw == nullptr ? nullptr : guarded(raw, size);
}

void yyfree(void *ptr)
{
    if (ptr != nullptr) {
        std::free(checked(ptr));
    }
}
}
