// Allocation hooks in place of the runtime's own (linked as objects, they win over the static
// library's). Each block the runtime gets has guard bytes on both sides, checked when it is freed
// and, for the blocks still held, when the process exits (a fatal error included), so that a
// write outside a block shows in every build, not only under the address sanitizer. A broken
// guard is reported on standard error and ends the process with status 3.
#include "guarded_allocation.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tablescan/buffer.h"

namespace harness {

long live_blocks = 0;
long failing_allocation = 0;

}  // namespace harness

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
    if (harness::failing_allocation > 0 && --harness::failing_allocation == 0) {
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
    harness::live_blocks = static_cast<long>(held_blocks().size());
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
    harness::live_blocks = static_cast<long>(held_blocks().size());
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
