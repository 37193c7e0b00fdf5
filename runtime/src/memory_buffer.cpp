// Scanning from memory: buffers over bytes already in memory, never refilled.
#include <cstring>

#include "tablescan/internal.h"

extern "C" {

// The region's last two bytes are the sentinel; its valid length must fit the 32-bit length.
yy_buffer_state *yy_scan_buffer(char *base, uint32_t size)
{
    if (base == nullptr || size < 2 || base[size - 2] != '\0' || base[size - 1] != '\0' ||
        size - 2 > static_cast<uint32_t>(INT32_MAX)) {
        return nullptr;
    }
    auto *buffer = static_cast<yy_buffer_state *>(yyalloc(sizeof(yy_buffer_state)));
    if (buffer == nullptr) {
        yy_fatal_error("out of dynamic memory in yy_scan_buffer()");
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
    buffer->status = BUF_NEW;
    yy_switch_to_buffer(buffer);
    return buffer;
}

// A negative length describes no bytes to copy: it is refused like a region that cannot be used.
yy_buffer_state *yy_scan_bytes(const char *bytes, int32_t len)
{
    if (len < 0) {
        yy_fatal_error("bad buffer in yy_scan_bytes()");
    }
    const size_t size = static_cast<size_t>(len) + 2;
    auto *copy = static_cast<char *>(yyalloc(size));
    if (copy == nullptr) {
        yy_fatal_error("out of dynamic memory in yy_scan_bytes()");
    }
    if (len > 0) {
        std::memcpy(copy, bytes, static_cast<size_t>(len));
    }
    copy[len] = '\0';
    copy[len + 1] = '\0';
    yy_buffer_state *const buffer = yy_scan_buffer(copy, static_cast<uint32_t>(size));
    if (buffer == nullptr) {
        yy_fatal_error("bad buffer in yy_scan_bytes()");
    }
    buffer->owns_chars = 1;
    return buffer;
}

yy_buffer_state *yy_scan_string(const char *str)
{
    const size_t length = std::strlen(str);
    if (length > static_cast<size_t>(INT32_MAX)) {
        yy_fatal_error("out of dynamic memory in yy_scan_bytes()");
    }
    return yy_scan_bytes(str, static_cast<int32_t>(length));
}
}
