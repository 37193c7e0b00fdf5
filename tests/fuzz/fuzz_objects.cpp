// Scanner objects against the process-wide scanner's plain loop on the fuzzer's bytes. The first
// byte picks the table set (the object tests' rules, three times in four; a keyword trie, whose
// automaton is filled at the first scan), pulled or pushed, the length cap (the default, 16, 100
// or 5000 bytes) and the input (a copy, the caller's region in place, a read function that gives
// 1 to 16 bytes a call and is sometimes interrupted, a stream); the second byte the rule whose
// text a pushed object keeps for the next token, and the read function's size. The rest is the
// input.
//
// Each run gives a record of every token (rule, length, line, text). The object's records and
// the process-wide scanner's must agree: equal when neither failed; when the process-wide
// scanner's token limit ended it, its records start the object's; when the object's cap ended
// it, with the cap's message, its records start the process-wide scanner's. Every token's
// position, and the position after it, must be those its bytes imply from line 1, column 1.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "object_rules.hpp"
#include "tablescan/scanner_object.hpp"
#include "tablescan/token_loop.hpp"
#include "trie_200.hpp"

namespace {

// The rule whose text is kept for the next token (0: none), for the pushed scanners.
int kept_rule = 0;

struct token_record {
    int rule;
    std::string text;
    int32_t line;  // after the token
};

struct position {
    int32_t line;
    int32_t column;

    bool operator==(const position &) const = default;
};

// What a scan gave: its tokens, each with the positions the object reported (start, after),
// and the message that ended it, if one did.
struct run_result {
    std::vector<token_record> tokens;
    std::vector<std::pair<position, position>> positions;
    std::string failure;
};

run_result process_wide_result;

struct fatal_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_fatal(const char *message)
{
    throw fatal_error(message);
}

// The process-wide scanner: every rule recorded; pushed, the kept rule keeps its text.
template <class T>
struct process_wide_scanner {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule)
    {
        process_wide_result.tokens.push_back(
            {rule, std::string(yytext, static_cast<std::size_t>(yyleng)), yylineno});
        if (rule == kept_rule) {
            yy_keep_text();
        }
        return std::nullopt;
    }
};

// A pushed object's actions: the same records, with the positions the context tells.
run_result *object_result = nullptr;

inline void record_pushed(tablescan::scan_context &s, int rule)
{
    object_result->tokens.push_back({rule, std::string(s.text()), s.line()});
    object_result->positions.push_back(
        {{s.token_line(), s.token_column()}, {s.line(), s.column()}});
    if (rule == kept_rule) {
        s.keep_text();
    }
}

template <std::size_t... I>
constexpr auto recording_rules(std::index_sequence<I...>)
{
    return tablescan::rule_actions(
        ((void)I, [](tablescan::scan_context &s, int rule) { record_pushed(s, rule); })...);
}

template <class T>
struct pushed_object {
    using tables = T;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static constexpr auto rules = recording_rules(std::make_index_sequence<T::num_rules>{});
};

template <class T>
struct pulled_object {
    using tables = T;
};

// A read function over the input that gives at most size bytes a call, and is interrupted
// before every seventh.
struct short_reader {
    std::shared_ptr<std::size_t> offset = std::make_shared<std::size_t>(0);
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    const std::string *bytes;
    std::size_t size;

    std::ptrdiff_t operator()(char *to, std::size_t count) const
    {
        if (++*calls % 7 == 0) {
            errno = EINTR;
            return -1;
        }
        std::size_t n = std::min({count, size, bytes->size() - *offset});
        bytes->copy(to, n, *offset);
        *offset += n;
        return static_cast<std::ptrdiff_t>(n);
    }
};

struct choices {
    bool push;
    std::int64_t cap;  // 0: the default
    int input;         // 0 a copy, 1 the region in place, 2 a read function, 3 a stream
    std::size_t read_size;
};

template <class Definition>
void scan_with(tablescan::scanner<Definition> &s, run_result &result)
{
    if constexpr (requires { Definition::rules; }) {
        object_result = &result;
        while (s.scan() != 0) {
        }
    } else {
        while (const tablescan::token t = s.next()) {
            result.tokens.push_back({t.rule, std::string(t.text), t.end_line});
            result.positions.push_back({{t.line, t.column}, {t.end_line, t.end_column}});
        }
    }
}

template <class Definition>
run_result object_run(const std::string &bytes, const choices &c)
{
    run_result result;
    std::string region = bytes + std::string(2, '\0');
    FILE *in = nullptr;
    std::optional<tablescan::scanner<Definition>> s;
    switch (c.input) {
    case 0:
        s.emplace(std::string_view(bytes));
        break;
    case 1:
        s.emplace(std::span<char>(region));
        break;
    case 2:
        s.emplace(tablescan::read_function(short_reader{.bytes = &bytes, .size = c.read_size}));
        break;
    default:
        in = bytes.empty() ? std::tmpfile()
                           : fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
        s.emplace(in);
    }
    if (c.cap != 0) {
        s->set_length_cap(c.cap);
    }
    try {
        scan_with(*s, result);
    } catch (const tablescan::scan_error &e) {
        result.failure = e.what();
    }
    s.reset();
    if (in != nullptr) {
        std::fclose(in);
    }
    return result;
}

template <class T>
run_result process_wide_run(const std::string &bytes)
{
    process_wide_result = {};
    yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    try {
        while (tablescan::reference_loop<process_wide_scanner<T>>() != 0) {
        }
    } catch (const fatal_error &e) {
        process_wide_result.failure = e.what();
    }
    yylex_destroy();
    yy_more_offset = 0;
    yy_prev_more_offset = 0;
    return process_wide_result;
}

std::string shown(const run_result &r)
{
    std::string s;
    for (const token_record &t : r.tokens) {
        s += std::to_string(t.rule) + " " + std::to_string(t.text.size()) + " " +
             std::to_string(t.line) + ":" + t.text + "\n";
    }
    return s + "|" + r.failure;
}

[[noreturn]] void differ(const char *what, const run_result &object, const run_result &reference)
{
    std::fprintf(stderr, "%s:\nobject         %s\nprocess-wide   %s\n", what, shown(object).c_str(),
                 shown(reference).c_str());
    std::abort();
}

bool starts(const std::vector<token_record> &whole, const std::vector<token_record> &part)
{
    if (part.size() > whole.size()) {
        return false;
    }
    for (std::size_t i = 0; i < part.size(); ++i) {
        const token_record &a = whole[i];
        const token_record &b = part[i];
        if (a.rule != b.rule || a.text != b.text || a.line != b.line) {
            return false;
        }
    }
    return true;
}

// Each token's position is where its text starts: the kept text's start when it has some.
void check_positions(const run_result &r, const run_result &reference)
{
    position at{1, 1};
    std::optional<position> kept_start;
    std::size_t kept_length = 0;
    for (std::size_t i = 0; i < r.tokens.size(); ++i) {
        const token_record &t = r.tokens[i];
        const position start = kept_start.value_or(at);
        for (std::size_t b = kept_length; b < t.text.size(); ++b) {
            at = t.text[b] == '\n' ? position{at.line + 1, 1} : position{at.line, at.column + 1};
        }
        if (r.positions[i].first != start || r.positions[i].second != at) {
            std::fprintf(stderr, "token %zu at %d:%d-%d:%d, its bytes imply %d:%d-%d:%d\n", i,
                         r.positions[i].first.line, r.positions[i].first.column,
                         r.positions[i].second.line, r.positions[i].second.column, start.line,
                         start.column, at.line, at.column);
            differ("positions", r, reference);
        }
        // Kept text ends at the text's first 0 byte, as yy_keep_text keeps it.
        if (t.rule == kept_rule && t.text[0] != '\0') {
            kept_start = start;
            kept_length = std::min(t.text.size(), t.text.find('\0'));
        } else {
            kept_start.reset();
            kept_length = 0;
        }
    }
}

template <class T>
void compare(const std::string &bytes, const choices &c)
{
    const run_result reference = process_wide_run<T>(bytes);
    const run_result object =
        c.push ? object_run<pushed_object<T>>(bytes, c) : object_run<pulled_object<T>>(bytes, c);
    check_positions(object, reference);
    if (!object.failure.empty()) {
        if (object.failure != "token too large, exceeds the scanner's length cap" || c.cap == 0 ||
            !starts(reference.tokens, object.tokens)) {
            differ("the object failed", object, reference);
        }
    } else if (!reference.failure.empty()) {
        if (reference.failure != "token too large, exceeds YYLMAX" ||
            !starts(object.tokens, reference.tokens)) {
            differ("the process-wide scanner failed", object, reference);
        }
    } else if (object.tokens.size() != reference.tokens.size() ||
               !starts(object.tokens, reference.tokens)) {
        differ("the scans differ", object, reference);
    }
}

}  // namespace

extern "C" int yywrap(void)
{
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    yyset_fatal_handler(throw_fatal);
    constexpr std::int64_t caps[] = {0, 16, 100, 5000};
    const choices c{(data[0] & 4) != 0, caps[(data[0] >> 3) & 3], (data[0] >> 5) & 3,
                    std::size_t{1} + data[1] % 16};
    const bool pushed = c.push && (data[0] & 128) != 0;
    const std::string bytes(reinterpret_cast<const char *>(data) + 2, size - 2);
    switch (data[0] & 3) {
    case 0:
    case 1:
    case 2:
        kept_rule = pushed ? data[1] % (objects_test::tables::num_rules + 1) : 0;
        compare<objects_test::tables>(bytes, c);
        break;
    default:
        kept_rule = pushed ? data[1] % (trie_200::tables::num_rules + 1) : 0;
        compare<trie_200::tables>(bytes, c);
    }
    return 0;
}
