// What a scanner object's state needs beyond the buffer operations: failing with a position,
// growing the token text, the buffer and the state stack within the length cap, reading through
// a read function, and resetting.
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "tablescan/buffer_operations.hpp"
#include "tablescan/object_state.hpp"
#include "tablescan/scan_error.hpp"
#include "tablescan/scanner_object.hpp"

namespace tablescan::detail {

namespace {

constexpr const char *text_over_cap = "token too large, exceeds the scanner's length cap";
constexpr const char *out_of_memory = "out of dynamic memory in a scanner object";
constexpr const char *input_failed = "input in scanner failed";
// The least token text: the set-up copies short tokens as 16-byte blocks.
constexpr int64_t min_text = 16;
constexpr const char *output_failed = "output in scanner failed";

// The capacity after growing from capacity to hold at least needed bytes, doubling; 0 when
// needed is over the cap.
int64_t grown_capacity(int64_t capacity, int64_t needed, int64_t cap)
{
    if (needed > cap) {
        return 0;
    }
    int64_t grown = capacity > 0 ? capacity : 64;
    while (grown < needed) {
        grown *= 2;
    }
    return grown < cap ? grown : cap;
}

}  // namespace

void fail_object(object_record &r, const char *message)
{
    r.failed = true;
    r.error = message;
    r.error_line = r.position.line;
    r.error_column = r.position.column;
    // The text kept for the next match belongs to the scan that fails.
    r.more_offset = 0;
    r.prev_more_offset = 0;
    if (r.leave != nullptr) {
        std::longjmp(*r.leave, 1);
    }
    throw scan_error(message, r.position.line, r.position.column);
}

void grow_text(object_record &r, std::int64_t bytes)
{
    if (bytes <= r.text_capacity) {
        return;
    }
    // The cap counts the bytes of a token; the text holds its terminating 0 too.
    const int64_t capacity = grown_capacity(r.text_capacity, bytes, r.length_cap + 1);
    if (capacity == 0 || capacity > INT32_MAX) {
        fail_object(r, text_over_cap);
    }
    auto *text = static_cast<char *>(yyrealloc(r.text, static_cast<size_t>(capacity)));
    if (text == nullptr) {
        fail_object(r, out_of_memory);
    }
    r.text = text;
    r.text_capacity = static_cast<int32_t>(capacity);
}

void fit_state_stack(object_record &r, uint32_t capacity)
{
    // A walk from a token's start pushes its start state, then one state for every byte up to
    // the second sentinel byte.
    const int64_t entries = int64_t{capacity} + 4;
    if (entries <= r.state_stack_entries) {
        return;
    }
    if (entries > INT32_MAX) {
        fail_object(r, text_over_cap);
    }
    if (r.state_buf != nullptr) {
        auto *stack = static_cast<int32_t *>(
            yyrealloc(r.state_buf, static_cast<size_t>(entries) * sizeof(int32_t)));
        if (stack == nullptr) {
            fail_object(r, out_of_memory);
        }
        r.state_ptr = stack + (r.state_ptr - r.state_buf);
        r.state_buf = stack;
    }
    r.state_stack_entries = static_cast<int32_t>(entries);
}

void grow_buffer(object_record &r, yy_buffer_state *buffer)
{
    const int64_t capacity =
        grown_capacity(int64_t{buffer->capacity}, int64_t{buffer->capacity} + 1, r.length_cap);
    if (capacity == 0 || capacity > INT32_MAX - 2 || buffer->owns_chars == 0) {
        fail_object(r, text_over_cap);
    }
    auto *chars = static_cast<char *>(yyrealloc(buffer->chars, static_cast<size_t>(capacity) + 2));
    if (chars == nullptr) {
        fail_object(r, out_of_memory);
    }
    // Pointers into the old array keep their offsets.
    const auto moved = [&](char *p) { return p != nullptr ? chars + (p - buffer->chars) : p; };
    r.c_buf_p = moved(r.c_buf_p);
    r.text_ptr = moved(r.text_ptr);
    buffer->resume_pos = chars + (buffer->resume_pos - buffer->chars);
    buffer->chars = chars;
    buffer->capacity = static_cast<uint32_t>(capacity);
    fit_state_stack(r, buffer->capacity);
}

int32_t read_through(object_record &r, char *destination, int32_t amount, bool retry_interrupted)
{
    for (;;) {
        errno = 0;
        const std::ptrdiff_t count = r.read(destination, static_cast<std::size_t>(amount));
        if (count >= 0) {
            return static_cast<int32_t>(count > amount ? amount : count);
        }
        if (!retry_interrupted || errno != EINTR) {
            fail_object(r, input_failed);
        }
    }
}

void note_made(object_record &r, yy_buffer_state *buffer)
{
    try {
        r.buffers.push_back(buffer);
    } catch (...) {
        // Nobody holds the record yet.
        if (buffer->owns_chars != 0) {
            yyfree(buffer->chars);
        }
        yyfree(buffer);
        fail_object(r, out_of_memory);
    }
}

void note_deleted(object_record &r, yy_buffer_state *buffer) noexcept
{
    const auto found = std::find(r.buffers.begin(), r.buffers.end(), buffer);
    if (found != r.buffers.end()) {
        r.buffers.erase(found);
    }
}

void reset_record(object_record &r) noexcept
{
    // Without a state stack, the buffers that the teardown makes current on its way down only
    // note the size they need: it frees without allocating, and so cannot fail.
    yyfree(r.state_buf);
    r.state_buf = nullptr;
    free_scanner(object_access(&r));
    for (yy_buffer_state *const buffer : r.buffers) {
        if (buffer->owns_chars != 0) {
            yyfree(buffer->chars);
        }
        yyfree(buffer);
    }
    yyfree(r.text);
    yyfree(r.condition_stack);
    object_record fresh;
    fresh.out = r.out;
    fresh.length_cap = r.length_cap;
    fresh.leave = r.leave;
    fresh.retry_interrupted_reads = r.retry_interrupted_reads;
    fresh.input_end = r.input_end;
    fresh.code_point_columns = r.code_point_columns;
    fresh.conditions = r.conditions;
    r = std::move(fresh);
}

namespace {

// An object's token text starts as large as the process-wide one.
void make_text(object_record &r)
{
    if (r.text == nullptr) {
        grow_text(r, std::min<int64_t>(YYLMAX, r.length_cap + 1));
        r.text[0] = '\0';
    }
}

// Makes buffer current on the object's empty buffer stack.
void start_on(object_record &r, yy_buffer_state *buffer)
{
    const object_access st(&r);
    ensure_buffer_stack(st);
    st.buffer_stack()[st.buffer_stack_top()] = buffer;
    load_buffer_state(st);
}

}  // namespace

void start_on_stream(object_record &r, FILE *stream)
{
    make_text(r);
    r.in = stream;
    start_on(r, create_buffer(object_access(&r), stream, YY_DEFAULT_BUFFER_CAPACITY));
}

void start_on_reader(object_record &r, read_function read)
{
    make_text(r);
    r.read = std::move(read);
    yy_buffer_state *const buffer =
        create_buffer(object_access(&r), nullptr, YY_DEFAULT_BUFFER_CAPACITY);
    r.reader_buffer = buffer;
    start_on(r, buffer);
}

void start_on_bytes(object_record &r, std::string_view bytes)
{
    make_text(r);
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX - 2)) {
        fail_object(r, text_over_cap);
    }
    (void)scan_bytes(object_access(&r), bytes.data(), static_cast<int32_t>(bytes.size()));
}

void start_on_region(object_record &r, std::span<char> region)
{
    make_text(r);
    if (region.size() <= UINT32_MAX &&
        scan_buffer(object_access(&r), region.data(), static_cast<uint32_t>(region.size())) !=
            nullptr) {
        return;
    }
    start_on_bytes(r, {region.data(), region.size()});
}

void set_length_cap(object_record &r, std::int64_t bytes)
{
    r.length_cap = bytes > min_text ? bytes : min_text;
    if (r.text != nullptr && r.text_capacity > r.length_cap + 1) {
        // The text keeps what it holds now.
        const int64_t capacity = std::max<int64_t>(r.length_cap + 1, r.leng + 1);
        if (capacity < r.text_capacity) {
            auto *text = static_cast<char *>(yyrealloc(r.text, static_cast<size_t>(capacity)));
            if (text != nullptr) {
                r.text = text;
                r.text_capacity = static_cast<int32_t>(capacity);
            }
        }
    }
}

read_function descriptor_reader(int descriptor)
{
    return [descriptor](char *bytes, std::size_t count) -> std::ptrdiff_t {
        return ::read(descriptor, bytes, count);
    };
}

void check_output(object_record &r, bool at_end)
{
    if (r.out != nullptr && at_end) {
        (void)std::fflush(r.out);
    }
    if (r.out != nullptr && std::ferror(r.out)) {
        fail_object(r, output_failed);
    }
}

void object_enter_scanner(object_record *r)
{
    detail::enter_scanner(object_access(r));
}

int32_t object_get_next_buffer(object_record *r, bool retry_interrupted)
{
    return detail::get_next_buffer(object_access(r), retry_interrupted);
}

void object_restart(object_record *r, FILE *stream)
{
    detail::restart(object_access(r), stream);
}

}  // namespace tablescan::detail
