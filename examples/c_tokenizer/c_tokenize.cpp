// c_tokenize: the preprocessing tokens of C source, from a scanner whose tables the build step
// writes from c_tokens.rules.
//
//   c_tokenize [FILE]           one token a line: "LINE KIND TEXT", blanks and newlines left out
//   c_tokenize --count [FILE]   how many tokens of each kind, and the bytes read
//
// Standard input when no FILE is named; the input is read whole before it is scanned. As a C
// compiler reads source, CR LF and a lone CR end a line as a newline does, and a backslash
// directly before a line end splices the two lines into one, anywhere: between tokens and
// inside them, comments and literals included. LINE is the line of the input on which the token
// starts; a splice directly before a token counts as its start. TEXT is the token as scanned,
// its splices removed and its line ends newlines, with a backslash written \\, a newline \n, a
// tab \t, any other byte below 0x20 and the byte 0x7f as \xHH (two lower-case hex digits), and
// every other byte, UTF-8 included, as it is. A byte no rule takes is the kind "unexpected".
// Tokens may be of any length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "c_tokens.hpp"
#include "source_text.hpp"
#include "tablescan/buffer.h"
#include "tablescan/scanner.h"
#include "tablescan/token_loop.hpp"

namespace {

bool counting = false;
std::array<long, c_tokens::num_rules + 1> counts{};
c_source::source_text source;
c_source::line_map lines{source.splices};

// Where the scan in progress started, in the text, and the line of the text there: the end of
// the last token taken. A token too long for the token text starts there.
const char *token_start = nullptr;
int32_t token_start_line = 1;

const char *kind(int rule)
{
    return rule == c_tokens::num_rules ? "unexpected"
                                       : c_tokens::yy_rule_name[static_cast<std::size_t>(rule)];
}

// Writes the bytes of text unambiguously: \\, \n, \t and \xHH for a backslash, a newline, a tab
// and the other control bytes; every other byte as it is.
void put_escaped(const char *text, std::size_t length)
{
    std::size_t plain = 0;  // bytes before i that are written as they are, not yet written
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '\\' && byte != 0x7f) {
            ++plain;
            continue;
        }
        std::fwrite(text + i - plain, 1, plain, stdout);
        plain = 0;
        if (byte == '\\') {
            std::fputs("\\\\", stdout);
        } else if (byte == '\n') {
            std::fputs("\\n", stdout);
        } else if (byte == '\t') {
            std::fputs("\\t", stdout);
        } else {
            std::printf("\\x%02x", byte);
        }
    }
    std::fwrite(text + length - plain, 1, plain, stdout);
}

std::int32_t newlines(const char *text, std::size_t length)
{
    std::int32_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        count += text[i] == '\n' ? 1 : 0;
    }
    return count;
}

// Counts or lists the token of length bytes at start, of rule, starting on line text_line of
// the text.
void take_token(const char *start, std::size_t length, int rule, int32_t text_line)
{
    if (counting) {
        ++counts[static_cast<std::size_t>(rule)];
        return;
    }
    if (rule == c_tokens::blanks || rule == c_tokens::newline) {
        return;
    }
    const auto offset = static_cast<std::size_t>(start - source.bytes.data());
    std::printf("%lld %s ", static_cast<long long>(lines.line_of(offset, text_line)), kind(rule));
    put_escaped(start, length);
    std::putchar('\n');
}

struct c_scanner {
    using tables = c_tokens;
    // input() is not used and no stream is read: the scanner reads the text from memory.
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;

    static std::optional<int> action(int rule)
    {
        if (rule < 1 || rule > c_tokens::num_rules) {
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        if (counting) {
            ++counts[static_cast<std::size_t>(rule)];
        } else {
            // yylineno has counted the token's own newlines already; only comments hold any.
            int32_t line = yylineno;
            if (rule == c_tokens::block_comment || rule == c_tokens::unterminated_comment) {
                line -= newlines(yytext_ptr, static_cast<std::size_t>(yyleng));
            }
            take_token(yytext_ptr, static_cast<std::size_t>(yyleng), rule, line);
        }
        token_start = yy_c_buf_p;
        token_start_line = yylineno;
        return std::nullopt;
    }
};

// A token of the text too long for the token text, or a walk too long for the state stack, ends
// the scan with this message; c_tokenize takes the token itself and scans on after it.
constexpr const char *token_too_large = "token too large, exceeds YYLMAX";

struct long_token {};

void leave_on_long_token(const char *message)
{
    if (std::strcmp(message, token_too_large) == 0) {
        throw long_token{};
    }
}

// The longest match at start, before end, on the scanner's own tables, however long: the token
// loop's walk without its state stack, from the start state, to the state that carries the jam
// base, remembering the last state that accepts. Returns its length and rule.
std::pair<std::size_t, int> longest_match(const char *start, const char *end)
{
    using T = c_tokens;
    int state = 1;
    std::pair<std::size_t, int> match{0, 0};
    for (const char *p = start; p < end;) {
        const auto byte = static_cast<unsigned char>(*p++);
        state = tablescan::transition<T>(state, byte == 0 ? T::nul_class : T::yy_ec[byte]);
        if (const int action = tablescan::first_action<T>(state); action != 0) {
            match = {static_cast<std::size_t>(p - start), action};
        }
        if (T::yy_base[static_cast<std::size_t>(state)] == T::jam_base) {
            break;
        }
    }
    return match;
}

// Scans the text, from memory. A token too long for the token text is taken by longest_match
// instead, and the scan starts again after it.
void scan_text()
{
    char *const end = source.bytes.data() + source.size;
    char *from = source.bytes.data();
    int32_t line = 1;
    void (*const previous)(const char *) = yyset_fatal_handler(leave_on_long_token);
    for (;;) {
        token_start = from;
        token_start_line = line;
        if (yy_scan_buffer(from, static_cast<uint32_t>(end - from + 2)) == nullptr) {
            yy_fatal_error("c_tokenize: the text cannot be scanned from memory");
        }
        yyset_lineno(line);
        try {
            while (yylex() != 0) {
            }
            break;
        } catch (const long_token &) {
        }
        yylex_destroy();
        const auto [length, rule] = longest_match(token_start, end);
        take_token(token_start, length, rule, token_start_line);
        from += token_start - from + static_cast<std::ptrdiff_t>(length);
        line = token_start_line + newlines(token_start, length);
    }
    yyset_fatal_handler(previous);
    yylex_destroy();
}

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<c_scanner>();
}

extern "C" int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--count") == 0) {
        counting = true;
        ++arg;
    }
    std::FILE *file = stdin;
    const char *name = "standard input";
    if (arg < argc) {
        name = argv[arg];
        file = std::fopen(name, "rb");
        if (file == nullptr) {
            std::perror(name);
            return 2;
        }
        ++arg;
    }
    if (arg < argc) {
        std::fputs("usage: c_tokenize [--count] [FILE]\n", stderr);
        return 2;
    }
    if (!c_source::read_all(file, source)) {
        std::perror(name);
        return 2;
    }
    if (file != stdin) {
        std::fclose(file);
    }
    // A memory buffer's valid bytes are counted in 32 signed bits.
    if (source.bytes_read > INT32_MAX - 2) {
        std::fprintf(stderr, "%s: too large to scan from memory (2 GiB at most)\n", name);
        return 2;
    }
    c_source::join_lines(source);
    scan_text();
    if (counting) {
        for (int rule = 1; rule <= c_tokens::num_rules; ++rule) {
            if (counts[static_cast<std::size_t>(rule)] != 0) {
                std::printf("%s %ld\n", kind(rule), counts[static_cast<std::size_t>(rule)]);
            }
        }
        std::printf("bytes %zu\n", source.bytes_read);
    }
    return 0;
}
