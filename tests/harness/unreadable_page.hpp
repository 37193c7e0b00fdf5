// Memory that ends at a page no one may read, for tests that a scan reads nothing past its
// buffer's sentinel.
#ifndef TABLESCAN_TESTS_HARNESS_UNREADABLE_PAGE_HPP
#define TABLESCAN_TESTS_HARNESS_UNREADABLE_PAGE_HPP

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace harness {

// A fresh copy of bytes followed by the two 0 bytes of a sentinel, whose last byte is the last
// one before an unreadable page: the region to hand to yy_scan_buffer, bytes.size() + 2 long.
// Never freed; for a child process. Aborts where the pages cannot be had.
inline char *before_unreadable_page(std::string_view bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (bytes.size() + 2 > page) {
        std::abort();
    }
    void *const pages =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED || mprotect(static_cast<char *>(pages) + page, page, PROT_NONE) != 0) {
        std::abort();
    }
    char *const base = static_cast<char *>(pages) + page - bytes.size() - 2;
    std::memcpy(base, bytes.data(), bytes.size());
    base[bytes.size()] = base[bytes.size() + 1] = '\0';
    return base;
}

}  // namespace harness

#endif
