// Scanner objects: any number of scanners in one program, each owning all of its state, of any
// number of scanner definitions, each object used by one thread at a time.
//
//   struct config_scanner {
//       using tables = config_tokens;                 a table set (table_set.hpp)
//       static constexpr auto rules = tablescan::rule_actions(   optional: push actions,
//           [](tablescan::scan_context &s) { ... },              given the object's context
//           ...);
//       static constexpr tablescan::runtime_variant variant = ...;   optional
//       static constexpr bool columns_in_code_points = true;   optional: columns count UTF-8
//   };                                                code points, not bytes
//
//   tablescan::scanner<config_scanner> s(file);       or a descriptor, bytes, a read function
//   while (const tablescan::token t = s.next()) {     pull: every token, no action runs
//       use(t.rule, t.text, t.line, t.column);
//   }
//   int value = s.scan();                             push: the actions run, as yylex runs them
//
// The token loop, the buffer operations and character input are those of the process-wide
// scanner, run over the object's state. An object has no length ceilings: its token text, the
// bytes that input() takes and the kept text grow as needed, up to a cap (1 GiB unless set)
// past which the scan fails. Failures (a read or write error, the cap, a broken table set) throw
// tablescan::scan_error, or, in a build without exceptions, end the scan and leave the object
// failed(); either way the object can be destroyed or reset onto new input.
#ifndef TABLESCAN_SCANNER_OBJECT_HPP
#define TABLESCAN_SCANNER_OBJECT_HPP

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "buffer_operations.hpp"
#include "character_input.hpp"
#include "columns.hpp"
#include "object_state.hpp"
#include "output.hpp"
#include "scan_error.hpp"
#include "scanner_definition.hpp"
#include "token_loop.hpp"

namespace tablescan {

// A token as next() returns it: its rule, its text (valid until the next scan of the object),
// and the line and column (from 1; in bytes, or in code points where the definition asks) of
// its first byte and of the byte after its last.
// Rule 0: the end of the input.
struct token {
    int rule = 0;
    std::string_view text;
    int32_t line = 0;
    int32_t column = 0;
    int32_t end_line = 0;
    int32_t end_column = 0;

    explicit operator bool() const noexcept { return rule != 0; }
};

namespace detail {

// input() of an object when the held byte is 0.
[[gnu::noinline]] inline int object_plain_input(object_record *r)
{
    if (r->code_point_columns) {
        return plain_input_with(code_point_access(r), r->retry_interrupted_reads, r->input_end);
    }
    return plain_input_with(object_access(r), r->retry_interrupted_reads, r->input_end);
}

// The columns that byte takes in an object.
inline int32_t object_width_of(const object_record &r, int c)
{
    return r.code_point_columns ? width_of<true>(static_cast<char>(c)) : 1;
}

}  // namespace detail

// What an action of a scanner object is given: every service of the process-wide interface,
// through the object.
class scan_context {
  public:
    explicit scan_context(detail::object_record *record) : r_(record) {}

    // The token's text, kept text included, and its length (yytext, yyleng).
    std::string_view text() const { return {r_->text, static_cast<std::size_t>(r_->leng)}; }
    int32_t length() const { return r_->leng; }
    // Writes the token to the output (yy_echo).
    void echo() const { tablescan::echo(access()); }
    // Keeps the token's text as the start of the next token's text (yy_keep_text).
    void keep_text() const
    {
        // The next token starts where this one's text does.
        r_->kept_line = detail::text_line(*r_);
        r_->kept_column = detail::text_column(*r_);
        r_->more_offset = yy_strlen(r_->text);
    }
    // Pushes byte c back in front of the scan position (yyunput).
    void unput(int c) const
    {
        detail::unput(access(), static_cast<int32_t>(c), r_->text_ptr);
        if (c == '\n') {
            // The column of the byte after a newline pushed back: counted back to the newline
            // before it, as far as the buffer holds.
            const char *const chars = access().current_buffer()->chars;
            r_->position.column = 1;
            for (const char *p = r_->c_buf_p; p > chars && p[-1] != '\n'; --p) {
                r_->position.column += detail::object_width_of(*r_, p[-1]);
            }
        } else if (r_->position.column > 1) {
            r_->position.column -= detail::object_width_of(*r_, c);
        }
    }
    // Takes the next byte past the automaton: 0 to 255, or the definition's end value.
    int input() const
    {
#if !defined(TABLESCAN_REFERENCE_LOOP)
        char *const cp = r_->c_buf_p;
        if (cp != nullptr && r_->state_buf != nullptr && r_->hold_char != '\0') [[likely]] {
            const char held = r_->hold_char;
            *cp = '\0';
            r_->hold_char = cp[1];
            r_->c_buf_p = cp + 1;
            if (held == '\n') {
                ++r_->position.line;
            }
            r_->position.column =
                held == '\n' ? 1 : r_->position.column + detail::object_width_of(*r_, held);
            return static_cast<unsigned char>(held);
        }
#endif
        return detail::object_plain_input(r_);
    }
    // Gives back all but the first n bytes of the token's own text (behind any kept text): the
    // next scan starts with them again, and the position is as after the first n bytes.
    void less(int32_t n) const;
    // The position of the current token's first byte, and of the scan position.
    int32_t token_line() const
    {
        return detail::text_line(*r_);
    }
    int32_t token_column() const
    {
        return detail::text_column(*r_);
    }
    int32_t line() const
    {
        return r_->position.line;
    }
    int32_t column() const
    {
        return r_->position.column;
    }
    void set_line(int32_t line) const
    {
        r_->position.line = line;
    }

    FILE *in() const
    {
        return r_->in;
    }
    FILE *out() const
    {
        return r_->out;
    }
    void set_in(FILE *stream) const
    {
        r_->in = stream;
    }
    void set_out(FILE *stream) const
    {
        r_->out = stream;
    }

    // The start condition: the scan's start state is 1 + 2 * condition.
    int condition() const
    {
        return (r_->start - 1) / 2;
    }
    void set_condition(int condition) const
    {
        detail::set_object_condition(*r_, condition);
    }
    // A stack of saved conditions, for constructs that nest: push saves the current condition
    // and sets condition; pop sets the condition on top and removes it; top reads it. It grows
    // as needed within the length cap; a pop or top of an empty stack fails the scan.
    void push_condition(int condition) const
    {
        detail::push_object_condition(*r_, condition);
    }
    void pop_condition() const
    {
        detail::pop_object_condition(*r_);
    }
    int top_condition() const
    {
        return detail::top_object_condition(*r_);
    }
    int condition_depth() const
    {
        return r_->condition_depth;
    }

    // Buffer operations, as buffer.h has them, on the object's buffer stack.
    yy_buffer_state *create_buffer(FILE *stream, int32_t size) const
    {
        return detail::create_buffer(access(), stream, size);
    }
    void flush_buffer(yy_buffer_state *buffer) const
    {
        detail::flush_buffer(access(), buffer);
    }
    void restart(FILE *stream) const
    {
        detail::restart(access(), stream);
    }
    yy_buffer_state *current_buffer() const
    {
        return access().current_buffer();
    }
    void switch_to_buffer(yy_buffer_state *buffer) const
    {
        detail::switch_to_buffer(access(), buffer);
    }
    void delete_buffer(yy_buffer_state *buffer) const
    {
        detail::delete_buffer(access(), buffer);
    }
    void push_buffer(yy_buffer_state *buffer) const
    {
        detail::push_buffer_state(access(), buffer);
    }
    void pop_buffer() const
    {
        detail::pop_buffer_state(access());
    }
    yy_buffer_state *scan_bytes(std::string_view bytes) const;
    // Scans the caller's region in place; its last two bytes must be 0. Null if it cannot.
    yy_buffer_state *scan_buffer(std::span<char> region) const
    {
        if (region.size() > UINT32_MAX) {
            return nullptr;
        }
        return detail::scan_buffer(access(), region.data(), static_cast<uint32_t>(region.size()));
    }

  private:
    detail::object_access access() const
    {
        return detail::object_access(r_);
    }

    detail::object_record *r_;
};

inline void scan_context::less(int32_t n) const
{
    const int32_t own = r_->leng - r_->prev_more_offset;
    if (n < 0 || n > own) {
        return;
    }
    *r_->c_buf_p = r_->hold_char;
    r_->c_buf_p = r_->text_ptr + n;
    r_->hold_char = *r_->c_buf_p;
    *r_->c_buf_p = '\0';
    r_->leng = r_->prev_more_offset + n;
    r_->text[r_->leng] = '\0';
    int32_t line = detail::text_line(*r_);
    for (int32_t i = 0; i < r_->leng; ++i) {
        line += r_->text[i] == '\n';
    }
    r_->position.line = line;
    const auto after =
        r_->code_point_columns ? detail::column_after<true> : detail::column_after<false>;
    r_->position.column = after(detail::text_column(*r_), r_->text, r_->text + r_->leng);
}

inline yy_buffer_state *scan_context::scan_bytes(std::string_view bytes) const
{
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX - 2)) {
        return nullptr;
    }
    return detail::scan_bytes(access(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

namespace detail {

// The definition the token loop runs for an object that is pushed: the actions of Definition.
template <class Definition>
consteval runtime_variant object_variant()
{
    if constexpr (requires { Definition::variant; }) {
        return Definition::variant;
    } else {
        return {true, -1};
    }
}

template <class Definition>
struct push_definition {
    using tables = typename Definition::tables;
    static constexpr runtime_variant variant = object_variant<Definition>();
    static constexpr auto rules = Definition::rules;
    // The definition's end-of-input actions (n + 2 + c in condition c), where it has them.
    static int end_of_input(int action) requires requires { Definition::end_of_input(action); }
    {
        return Definition::end_of_input(action);
    }
};

// The definition the token loop runs for an object that is pulled: every rule returns its
// number.
template <class Definition>
struct pull_definition {
    using tables = typename Definition::tables;
    static constexpr runtime_variant variant = object_variant<Definition>();
    [[gnu::always_inline]] static std::optional<int> action(int rule) { return rule; }
    // The end of the input ends the tokens in every condition.
    static int end_of_input(int) { return 0; }
};

// The token loop over an object: the fast one, or the reference loop in a build with
// TABLESCAN_REFERENCE_LOOP defined, as lex chooses for the process-wide scanner.
template <scanner_definition S, class Access>
int object_loop(object_record *r)
{
#if defined(TABLESCAN_REFERENCE_LOOP)
    return reference_loop<S>(Access(r));
#else
    return fast_loop<S>(Access(r));
#endif
}

// The start conditions of a table set: as it declares them, or else as many as have both start
// states among its states.
template <table_set T>
consteval int32_t condition_count()
{
    if constexpr (requires { T::num_conditions; }) {
        return T::num_conditions;
    } else {
        return T::last_state / 2;
    }
}

// The access of an object of Definition: columns in code points when it sets
// columns_in_code_points, in bytes otherwise.
template <class Definition>
using access_of =
    std::conditional_t<counts_code_points<Definition>(), code_point_access, object_access>;

// The entry of a scan: runs it, or, in a build without exceptions, runs it with a place to
// leave to, and returns 0 when it failed.
template <class F>
int run_scan([[maybe_unused]] object_record &r, F &&scan)
{
#if defined(__cpp_exceptions)
    return scan();
#else
    std::jmp_buf leave;
    r.leave = &leave;
    if (setjmp(leave) != 0) {
        r.leave = nullptr;
        return 0;
    }
    const int result = scan();
    r.leave = nullptr;
    return result;
#endif
}

// The object's buffer on its own input, made current on an empty buffer stack.
void start_on_stream(object_record &r, FILE *stream);
void start_on_reader(object_record &r, read_function read);
void start_on_bytes(object_record &r, std::string_view bytes);
void start_on_region(object_record &r, std::span<char> region);
// A write error on the output fails the scan; at the end of the input the output is flushed
// first, so that every error shows.
void check_output(object_record &r, bool at_end);
// Sets the length cap, shrinking the token text to it where it is larger.
void set_length_cap(object_record &r, std::int64_t bytes);
// read(2) on the descriptor.
read_function descriptor_reader(int descriptor);

}  // namespace detail

// A scanner of Definition (see the top of this file) that owns all of its state.
template <class Definition>
class scanner {
  public:
    // On a stream, stdin by default; output to out, stdout by default.
    explicit scanner(FILE *in = stdin, FILE *out = stdout) : scanner(output_to{out})
    {
        detail::start_on_stream(*r_, in);
    }
    // On a descriptor, read with read(2); the object does not close it.
    explicit scanner(int descriptor, FILE *out = stdout) : scanner(output_to{out})
    {
        detail::start_on_reader(*r_, detail::descriptor_reader(descriptor));
    }
    // On a copy of bytes.
    explicit scanner(std::string_view bytes, FILE *out = stdout) : scanner(output_to{out})
    {
        detail::start_on_bytes(*r_, bytes);
    }
    // On the caller's region, in place: its last two bytes must be 0, and it must outlive the
    // scan. A region without them is copied.
    explicit scanner(std::span<char> region, FILE *out = stdout) : scanner(output_to{out})
    {
        detail::start_on_region(*r_, region);
    }
    // On a read function of the caller's (a decompressor, a socket, a filter).
    explicit scanner(read_function read, FILE *out = stdout) : scanner(output_to{out})
    {
        detail::start_on_reader(*r_, std::move(read));
    }

    scanner(const scanner &) = delete;
    scanner &operator=(const scanner &) = delete;
    // A moved-from object may only be destroyed or assigned to.
    scanner(scanner &&) noexcept = default;
    scanner &operator=(scanner &&) noexcept = default;
    ~scanner() = default;

    // The next token, every rule's, without running actions; rule 0 at the end of the input.
    token next()
    {
        const int rule = detail::run_scan(*r_, [this] {
            return detail::object_loop<detail::pull_definition<Definition>,
                                       detail::access_of<Definition>>(r_.get());
        });
        if (rule == 0) {
            return {0,
                    {},
                    r_->position.line,
                    r_->position.column,
                    r_->position.line,
                    r_->position.column};
        }
        return {rule,
                {r_->text, static_cast<std::size_t>(r_->leng)},
                r_->token_position.line,
                r_->token_position.column,
                r_->position.line,
                r_->position.column};
    }

    // Scans with the definition's actions until one returns a value, which scan returns; 0 at
    // the end of the input. A write error on the output fails it when it returns: at the end of
    // the input the output is flushed first.
    int scan() requires requires { Definition::rules; }
    {
        return detail::run_scan(*r_, [this] {
            const int result = detail::object_loop<detail::push_definition<Definition>,
                                                   detail::access_of<Definition>>(r_.get());
            detail::check_output(*r_, result == 0);
            return result;
        });
    }

    // The services that actions are given, for use between scans.
    scan_context context() { return scan_context(r_.get()); }

    // Starts again, on new input, at line 1 and with no error; the output and the cap stay.
    void reset(FILE *in)
    {
        detail::reset_record(*r_);
        detail::start_on_stream(*r_, in);
    }
    void reset(std::string_view bytes)
    {
        detail::reset_record(*r_);
        detail::start_on_bytes(*r_, bytes);
    }
    void reset(read_function read)
    {
        detail::reset_record(*r_);
        detail::start_on_reader(*r_, std::move(read));
    }

    // The longest token, kept text or run of input() bytes (1 GiB by default).
    // Below 16 bytes the cap is 16.
    void set_length_cap(std::int64_t bytes) { detail::set_length_cap(*r_, bytes); }

    // After a failure in a build without exceptions: its message and position.
    bool failed() const { return r_->failed; }
    const std::string &error() const { return r_->error; }
    int32_t error_line() const { return r_->error_line; }
    int32_t error_column() const { return r_->error_column; }

    int32_t line() const { return r_->position.line; }
    int32_t column() const { return r_->position.column; }

  private:
    struct output_to {
        FILE *out;
    };

    explicit scanner(output_to output) : r_(new detail::object_record)
    {
        FILE *const out = output.out;
        r_->out = out;
        r_->retry_interrupted_reads = detail::object_variant<Definition>().retry_interrupted_reads;
        r_->input_end = detail::object_variant<Definition>().input_end;
        r_->code_point_columns = detail::counts_code_points<Definition>();
        r_->conditions = detail::condition_count<typename Definition::tables>();
    }

    // Frees what the record holds with it, whether the object is destroyed or assigned to.
    struct record_deleter {
        void operator()(detail::object_record *r) const noexcept
        {
            detail::reset_record(*r);
            delete r;
        }
    };

    std::unique_ptr<detail::object_record, record_deleter> r_;
};

}  // namespace tablescan

#endif
