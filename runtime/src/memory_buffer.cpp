// Scanning from memory: buffers over bytes already in memory, never refilled.
//
// A record made here belongs to nobody else until it is current, so every failure after it was
// allocated frees it (and a copy of the bytes) before it is reported: a fatal handler that
// leaves then loses nothing.
#include <cstring>

#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

namespace {

constexpr const char *scan_buffer_out_of_memory = "out of dynamic memory in yy_scan_buffer()";
constexpr const char *scan_bytes_out_of_memory = "out of dynamic memory in yy_scan_bytes()";
constexpr const char *bad_buffer = "bad buffer in yy_scan_bytes()";

// The region's last two bytes are the sentinel; its valid length must fit the 32-bit length.
bool usable(const char *base, uint32_t size)
{
    return base != nullptr && size >= 2 && base[size - 2] == '\0' && base[size - 1] == '\0' &&
           size - 2 <= static_cast<uint32_t>(INT32_MAX);
}

// A record over a usable region, not yet current; null when there is no memory for it.
yy_buffer_state *new_memory_buffer(char *base, uint32_t size)
{
    auto *buffer = static_cast<yy_buffer_state *>(yyalloc(sizeof(yy_buffer_state)));
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->source = nullptr;
    buffer->chars = base;
    buffer->resume_pos = base;
    buffer->capacity = size - 2;
    buffer->length = static_cast<int32_t>(size - 2);
    buffer->owns_chars = 0;
    buffer->interactive = 0;
    buffer->at_line_start = 1;
    buffer->line_number = 1;
    buffer->column = 0;
    buffer->refillable = 0;
    buffer->status = tablescan::BUF_NEW;
    return buffer;
}

// Switches to a record made here. When the buffer stack cannot be made or grown, the record is
// deleted, with the copy it owns, before that is reported.
template <class St>
void switch_to_new(St st, yy_buffer_state *buffer)
{
    if (!try_ensure_buffer_stack(st)) {
        delete_buffer(st, buffer);
        buffer_stack_out_of_memory(st);
    }
    switch_on_stack(st, buffer);
}

}  // namespace

template <class St>
yy_buffer_state *scan_buffer(St st, char *base, uint32_t size)
{
    if (!usable(base, size)) {
        return nullptr;
    }
    yy_buffer_state *const buffer = new_memory_buffer(base, size);
    if (buffer == nullptr) {
        st.fail(scan_buffer_out_of_memory);
    }
    note_made_buffer(st, buffer);
    switch_to_new(st, buffer);
    return buffer;
}

// A negative length describes no bytes to copy: it is refused like a region that cannot be used.
template <class St>
yy_buffer_state *scan_bytes(St st, const char *bytes, int32_t len)
{
    if (len < 0) {
        st.fail(bad_buffer);
    }
    const size_t size = static_cast<size_t>(len) + 2;
    auto *copy = static_cast<char *>(yyalloc(size));
    if (copy == nullptr) {
        st.fail(scan_bytes_out_of_memory);
    }
    if (len > 0) {
        std::memcpy(copy, bytes, static_cast<size_t>(len));
    }
    // The copy is always usable: it ends with the sentinel, and its length is that of a
    // non-negative int32_t.
    copy[len] = '\0';
    copy[len + 1] = '\0';
    yy_buffer_state *const buffer = new_memory_buffer(copy, static_cast<uint32_t>(size));
    if (buffer == nullptr) {
        yyfree(copy);
        st.fail(scan_buffer_out_of_memory);
    }
    buffer->owns_chars = 1;
    note_made_buffer(st, buffer);
    switch_to_new(st, buffer);
    return buffer;
}

template <class St>
yy_buffer_state *scan_string(St st, const char *str)
{
    const size_t length = std::strlen(str);
    if (length > static_cast<size_t>(INT32_MAX)) {
        st.fail(scan_bytes_out_of_memory);
    }
    return scan_bytes(st, str, static_cast<int32_t>(length));
}

#define TABLESCAN_INSTANTIATE(St)                                                                  \
    template yy_buffer_state *scan_buffer(St, char *, uint32_t);                                   \
    template yy_buffer_state *scan_bytes(St, const char *, int32_t);                               \
    template yy_buffer_state *scan_string(St, const char *);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

#ifndef YY_OBJECT_INSTANTIATIONS

extern "C" {

yy_buffer_state *yy_scan_buffer(char *base, uint32_t size)
{
    return tablescan::detail::scan_buffer(tablescan::process_wide{}, base, size);
}

yy_buffer_state *yy_scan_bytes(const char *bytes, int32_t len)
{
    return tablescan::detail::scan_bytes(tablescan::process_wide{}, bytes, len);
}

yy_buffer_state *yy_scan_string(const char *str)
{
    return tablescan::detail::scan_string(tablescan::process_wide{}, str);
}
}

#endif
