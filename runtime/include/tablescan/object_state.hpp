// The state of one scanner object, and the state access (state_access.hpp) over it through
// which the token loop, character input and the buffer operations run for objects. Internal to
// scanner objects (scanner_object.hpp): embedding code uses the object.
#ifndef TABLESCAN_OBJECT_STATE_HPP
#define TABLESCAN_OBJECT_STATE_HPP

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "internal.h"

namespace tablescan {

class scan_context;

// What a scanner object reads its input with when it is not a stream or memory: fills at most
// count bytes at bytes and returns how many it filled, 0 at the end of input, or -1 with errno
// set on an error (EINTR: interrupted, read again where the definition retries).
using read_function = std::function<std::ptrdiff_t(char *bytes, std::size_t count)>;

namespace detail {

// The default length cap of a scanner object's token text, kept text and input() bytes.
inline constexpr std::int64_t default_length_cap = std::int64_t{1} << 30;

// A line and a column (in bytes), from 1. One value, so that the token set-up copies both at
// once; the column first, so that on a little-endian machine it is the value's low half, which
// advance_column adds to.
struct text_position {
    int32_t column = 1;
    int32_t line = 1;
};

// Every variable of one scanner, as the process-wide scanner keeps them in the named variables
// of scanner.h and internal.h, and what an object has beyond them.
struct object_record {
    char *text = nullptr;                  // the token text, kept text first, NUL-terminated
    int32_t text_capacity = 0;             // bytes text holds, the terminating 0 included
    int32_t leng = 0;                      // length of text, kept text included
    FILE *in = nullptr;                    // the stream that refills of stream buffers read
    FILE *out = nullptr;                   // where echo writes
    text_position position;                // of the scan position
    text_position token_position;          // of the current match's first byte
    int32_t kept_line = 1;                 // line of the kept text's first byte, if any
    int32_t kept_column = 1;               // column of the kept text's first byte
    char *text_ptr = nullptr;              // start of the current token inside the current buffer
    char *c_buf_p = nullptr;               // scan position inside the current buffer
    char hold_char = 0;                    // the byte that the 0 after the token displaced
    int32_t n_chars = 0;                   // valid bytes in the current buffer
    int32_t init = 0;                      // 1 once the first scan has set the object up
    int32_t start = 0;                     // start state: 1 + 2 * start condition
    int32_t did_buffer_switch_on_eof = 0;  // set by every buffer switch; read after the end
    int32_t *state_buf = nullptr;          // the state stack
    int32_t state_stack_entries = YY_STATE_STACK_ENTRIES;  // entries it holds
    int32_t *state_ptr = nullptr;                          // next free entry of the state stack
    int32_t lp = 0;                            // accept-list position of the last match's rule
    int32_t more_offset = 0;                   // length of the text kept for the next match
    int32_t prev_more_offset = 0;              // length of the text kept for the current match
    yy_buffer_state **buffer_stack = nullptr;  // top entry: the current buffer
    uint32_t buffer_stack_top = 0;
    uint32_t buffer_stack_max = 0;
    std::int64_t length_cap = default_length_cap;  // longest token, kept text or input() run
    read_function read;                            // the input of reader_buffer, when it is read so
    yy_buffer_state *reader_buffer = nullptr;      // the buffer whose refills call read
    bool end_after_input = true;                   // no more input once the input has ended
    bool retry_interrupted_reads = true;           // the definition's runtime variant
    int input_end = -1;
    bool code_point_columns = false;         // columns counted in UTF-8 code points, not bytes
    std::vector<yy_buffer_state *> buffers;  // every buffer made and not deleted, freed with it
    int32_t conditions = 1;                  // start conditions of the definition's table set
    int32_t *condition_stack = nullptr;      // saved start conditions, bottom first
    int32_t condition_depth = 0;             // conditions on it
    int32_t condition_capacity = 0;          // entries it holds
    std::jmp_buf *leave = nullptr;           // without exceptions: where a failure leaves to
    bool failed = false;                     // a failure ended the last scan
    std::string error;                       // its message
    int32_t error_line = 0;                  // where it happened
    int32_t error_column = 0;
};

// The position of the current token's first byte: that of its kept text when it has some.
inline int32_t text_line(const object_record &r)
{
    return r.prev_more_offset != 0 ? r.kept_line : r.token_position.line;
}
inline int32_t text_column(const object_record &r)
{
    return r.prev_more_offset != 0 ? r.kept_column : r.token_position.column;
}

// Throws scan_error with the message and the record's position, or, where the object's entry
// has set a place to leave to (builds without exceptions), records the error and leaves there.
[[noreturn]] void fail_object(object_record &r, const char *message);
// Makes the token text hold at least bytes, within the length cap; fails past it.
void grow_text(object_record &r, std::int64_t bytes);
// Makes the current refillable buffer hold more than it does, within the length cap (the
// pending token must fit), and the state stack as many states as it has bytes; fails past it.
void grow_buffer(object_record &r, yy_buffer_state *buffer);
// Makes the state stack hold a walk over every byte of a buffer of capacity bytes.
void fit_state_stack(object_record &r, uint32_t capacity);
// Reads at most amount bytes into destination through r.read; 0 at the end of input.
int32_t read_through(object_record &r, char *destination, int32_t amount, bool retry_interrupted);
// Notes a buffer the object made, and one it deleted.
void note_made(object_record &r, yy_buffer_state *buffer);
void note_deleted(object_record &r, yy_buffer_state *buffer) noexcept;
// Start conditions of an object: one below 0 or beyond its table set's conditions, a stack deeper
// than the length cap allows (in bytes) and a pop or top of an empty stack fail the scan.
void set_object_condition(object_record &r, int condition);
void push_object_condition(object_record &r, int condition);
void pop_object_condition(object_record &r);
int top_object_condition(object_record &r);
// Frees every buffer, the stacks and the text, and makes the record as new but for its output,
// length cap, place to leave to and what its definition chose.
void reset_record(object_record &r) noexcept;

// The steps of the buffer operations that the token loop calls out of line, over the record.
void object_enter_scanner(object_record *r);
int32_t object_get_next_buffer(object_record *r, bool retry_interrupted);
void object_restart(object_record *r, FILE *stream);

// The state access of an object: its members are the record's.
class object_access {
  public:
    static constexpr bool fixed_limits = false;
    static constexpr bool tracks_columns = true;
    // Every buffer the object loads or grows fits the state stack first (fit_state_stack).
    static constexpr bool stack_holds_buffer = true;
    // The record pointer needs the register across the walk.
    static constexpr bool kept_read_after_walk = true;

    explicit object_access(object_record *record) : r_(record) {}

    object_record &record() const { return *r_; }
    // What an action of the object is given.
    template <class Context = scan_context>
    Context context() const
    {
        return Context(r_);
    }

    char *text() const { return r_->text; }
    int32_t &leng() const { return r_->leng; }
    int32_t text_capacity() const { return r_->text_capacity; }
    FILE *&in() const { return r_->in; }
    FILE *&out() const { return r_->out; }
    int32_t &lineno() const { return r_->position.line; }
    int32_t &column() const { return r_->position.column; }
    // Adds width to the column (24): as one store of the whole position on a little-endian
    // machine, from which the next token's copy of it, one load, is forwarded.
    void advance_column(int32_t width) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t position;
            std::memcpy(&position, &r_->position, sizeof position);
            position += static_cast<uint32_t>(width);
            std::memcpy(static_cast<void *>(&r_->position), &position, sizeof position);
        } else {
            r_->position.column += width;
        }
    }
    // The current match starts at the scan position.
    void mark_token_start() const { r_->token_position = r_->position; }
    char *&text_ptr() const { return r_->text_ptr; }
    char *&c_buf_p() const { return r_->c_buf_p; }
    char &hold_char() const { return r_->hold_char; }
    int32_t &n_chars() const { return r_->n_chars; }
    int32_t &init() const { return r_->init; }
    int32_t &start() const { return r_->start; }
    int32_t &did_buffer_switch_on_eof() const { return r_->did_buffer_switch_on_eof; }
    int32_t *&state_buf() const { return r_->state_buf; }
    int32_t *&state_ptr() const { return r_->state_ptr; }
    int32_t &lp() const { return r_->lp; }
    int32_t &more_offset() const { return r_->more_offset; }
    int32_t &prev_more_offset() const { return r_->prev_more_offset; }
    yy_buffer_state **&buffer_stack() const { return r_->buffer_stack; }
    uint32_t &buffer_stack_top() const { return r_->buffer_stack_top; }
    uint32_t &buffer_stack_max() const { return r_->buffer_stack_max; }
    yy_buffer_state *current_buffer() const
    {
        return r_->buffer_stack != nullptr ? r_->buffer_stack[r_->buffer_stack_top] : nullptr;
    }
    int32_t state_stack_entries() const { return r_->state_stack_entries; }

    // Out of line through the record, not the access, so that the token loop's access keeps
    // no address: its record pointer then stays in a register, and what the loop stores in
    // the record is known when it reads it again.
    void enter_scanner() const { object_enter_scanner(r_); }
    int32_t get_next_buffer(bool retry_interrupted) const
    {
        return object_get_next_buffer(r_, retry_interrupted);
    }
    void restart(FILE *stream) const { object_restart(r_, stream); }
    // The input of an object has ended for good unless it was switched or restarted meanwhile.
    int wrap() const { return r_->end_after_input ? 1 : 0; }
    [[noreturn]] void fail(const char *message) const { fail_object(*r_, message); }
    void grow_text(std::int64_t bytes) const { detail::grow_text(*r_, bytes); }

  private:
    object_record *r_;
};

// The state access of an object whose columns are counted in UTF-8 code points.
class code_point_access : public object_access {
  public:
    static constexpr bool columns_in_code_points = true;

    using object_access::object_access;
};

}  // namespace detail

}  // namespace tablescan

#endif
