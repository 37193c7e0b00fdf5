// c_tokenize: the preprocessing tokens of C source, from a scanner whose tables the build step
// writes from c_tokens.rules.
//
//   c_tokenize [FILE]           one token a line: "LINE KIND TEXT", blanks and newlines left out
//   c_tokenize --count [FILE]   how many tokens of each kind, and the bytes read
//   c_tokenize [--count] --piece N [FILE]
//                               the same, reading N bytes at a time and scanning windows of at
//                               least N bytes of text (65536 by default), for tests
//
// Standard input when no FILE is named, read in blocks. As a C compiler reads source, CR LF and a
// lone CR end a line as a newline does, and a backslash directly before a line end splices the two
// lines into one, anywhere: between tokens and inside them, comments and literals included. LINE is
// the line of the input on which the token starts; a splice directly before a token counts as its
// start. TEXT is the token as scanned, its splices removed and its line ends newlines, with a
// backslash written \\, a newline \n, a tab \t, any other byte below 0x20 and the byte 0x7f as \xHH
// (two lower-case hex digits), and every other byte, UTF-8 included, as it is. Identifiers are
// C23's: XID_Start or _ first, then XID_Continue, in UTF-8 or as universal character names. A
// character from U+0080 on that no rule takes is an other_character, a byte no rule takes (no
// well-formed UTF-8) the kind "unexpected". Tokens may be of any length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "c_tokens.hpp"
#include "source_text.hpp"
#include "tablescan/buffer.h"
#include "tablescan/give_back.hpp"
#include "tablescan/longest_match.hpp"
#include "tablescan/scanner.h"
#include "tablescan/token_loop.hpp"
#include "universal_names.hpp"

namespace {

bool counting = false;
std::array<long, c_tokens::num_rules + 1> counts{};
c_source::text_window *window = nullptr;
c_source::line_map *lines = nullptr;

// The scan of a window's text up to its cut, in place: the scanner reads the window itself
// (yy_scan_buffer), with its two sentinel bytes written over the two bytes at the cut, which are
// put back after the scan. Between tokens the scanner leaves every byte of its text as it was
// but the one under the 0 after the last token, which it holds (yy_hold_char) and which is put
// back when a token too long for it ends the scan.
char *text_start = nullptr;  // the window's first byte
char *text_cut = nullptr;    // where the scan ends: after a newline, or at the end of input
bool input_ends = false;     // the cut is the end of input
bool carried = false;        // a block comment runs past the cut: scan it again, with more text

// Where the next scan is to start and the line of the text there, set when a scan ends: at the
// cut, at the start of a token too long for the token text, or at a carried comment.
char *token_start = nullptr;
int32_t token_start_line = 1;

std::size_t bytes_read = 0;  // of the input, for --count

// The kind a token of rule is listed and counted as. An extended identifier that is one still
// after checked_token has a $ in it.
const char *kind(int rule)
{
    if (rule == c_tokens::extended_identifier) {
        return "dollar_identifier";
    }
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
    const std::size_t offset = window->offset() + static_cast<std::size_t>(start - text_start);
    std::printf("%lld %s ", static_cast<long long>(lines->line_of(offset, text_line)), kind(rule));
    put_escaped(start, length);
    std::putchar('\n');
}

// longest_match from start up to the cut, where the scan's sentinel lies: the token loop's walk
// without the state stack, which skips runs (a long comment's body) as the scan does, unless
// that walk meets a 0 byte or must fall back further than one byte, when longest_match decides.
std::pair<std::size_t, int> longest_match_to_cut(char *start, const char *end)
{
#if !defined(TABLESCAN_REFERENCE_LOOP)
    using T = c_tokens;
    tablescan::prepare_automaton<T>();
    const auto &a = tablescan::automaton<T>();
    const std::size_t first = a.next[1][static_cast<unsigned char>(*start)];
    if (!a.stops[first]) {
        char *cp = start + 1;
        const auto match = tablescan::detail::walk_without_stack<T>(first, cp, end + 2);
        if (match.action != 0 && match.action != T::num_rules + 1) {
            return {static_cast<std::size_t>(cp - start), match.action};
        }
    }
#endif
    return tablescan::longest_match<c_tokens>(start, end);
}

// The token that C23 takes of the match [text, text + length) of rule, its length and rule. An
// extended identifier or a preprocessing number ends before its first universal character name
// that C23 does not take there; what is left of it is the token of the rule that takes it whole
// (a keyword, a constant, an identifier), and such a name first in an identifier is a token of
// its own, an other_character. An extended identifier without a $ in it is an identifier.
std::pair<std::size_t, int> checked_token(const char *text, std::size_t length, int rule)
{
    if (rule != c_tokens::extended_identifier && rule != c_tokens::pp_number) {
        return {length, rule};
    }
    const std::size_t taken =
        c_source::taken_by_c23(text, length, rule == c_tokens::extended_identifier);
    if (taken == 0) {
        return {c_source::universal_name_length(text), c_tokens::other_character};
    }
    if (taken < length) {
        std::tie(length, rule) = tablescan::longest_match<c_tokens>(text, text + taken);
    }
    if (rule == c_tokens::extended_identifier && std::memchr(text, '$', length) == nullptr) {
        rule = c_tokens::identifier;
    }
    return {length, rule};
}

// The rules whose tokens the action looks at before it takes them: the carried comment and the
// two whose universal character names are checked. One lookup, so that the other tokens, nearly
// all, make one test; by a byte, so that no action number can read past it.
static_assert(c_tokens::num_rules < 256);
constexpr auto looked_at = [] {
    std::array<bool, 256> rules{};
    rules[c_tokens::unterminated_comment] = true;
    rules[c_tokens::extended_identifier] = true;
    rules[c_tokens::pp_number] = true;
    return rules;
}();

// The rules whose tokens the action counts and does nothing else with: with --count, all but
// those of looked_at. Set once the mode is known, so that such a token makes one test.
std::array<bool, 256> counted_at_once{};

// The work of the three rules that the action looks at: a block comment that runs past the cut
// ends the scan and is carried (0 is returned), a match of the two others may be cut short and
// taken as another rule. Returns the rule the token is taken as.
int look_at(int rule)
{
    if (rule == c_tokens::unterminated_comment) {
        if (!input_ends) {
            carried = true;
            // The comment is scanned again from its start, on its line.
            token_start = yytext_ptr;
            token_start_line = yylineno - newlines(yytext_ptr, static_cast<std::size_t>(yyleng));
            return 0;
        }
        return rule;
    }
    const auto [length, checked] =
        checked_token(yytext_ptr, static_cast<std::size_t>(yyleng), rule);
    if (length < static_cast<std::size_t>(yyleng)) {
        tablescan::give_back<c_tokens>(yyleng - static_cast<int32_t>(length));
    }
    return checked;
}

struct c_scanner {
    using tables = c_tokens;
    // input() is not used and no stream is read: the scanner reads the text from memory.
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
    // The action reads its token at yytext_ptr, never yytext.
    static constexpr bool reads_token_in_place = true;

    // Called for rules 1 to num_rules only. Where the next token starts is not noted here: the
    // scan's end tells it (scan_window).
    static std::optional<int> action(int rule)
    {
        if (counted_at_once[static_cast<std::uint8_t>(rule)]) [[likely]] {
            ++counts[static_cast<std::size_t>(rule)];
            return std::nullopt;
        }
        if (looked_at[static_cast<std::uint8_t>(rule)]) {
            rule = look_at(rule);
            if (rule == 0) {
                return 0;
            }
        }
        if (counting) {
            ++counts[static_cast<std::size_t>(rule)];
            return std::nullopt;
        }
        // yylineno has counted the token's own newlines already; only comments hold any.
        int32_t line = yylineno;
        if (rule == c_tokens::block_comment || rule == c_tokens::unterminated_comment) {
            line -= newlines(yytext_ptr, static_cast<std::size_t>(yyleng));
        }
        take_token(yytext_ptr, static_cast<std::size_t>(yyleng), rule, line);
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

// Scans the window's text from from up to its cut, from line line of the text, in place.
// A token too long for the token text is taken by longest_match instead, and the scan starts
// again after it. Stops early when a block comment runs past the cut (carried). Leaves
// token_start where the next scan is to start.
void scan_window(char *from, int32_t line)
{
    char *const end = text_cut;
    if (end - from > INT32_MAX - 2) {
        yy_fatal_error("c_tokenize: a line or comment of 2 GiB or more");
    }
    const std::array<char, 2> at_cut{end[0], end[1]};
    end[0] = '\0';
    end[1] = '\0';
    carried = false;
    for (;;) {
        yy_buffer_state *const buffer = yy_scan_buffer(from, static_cast<uint32_t>(end - from + 2));
        yyset_lineno(line);
        try {
            while (yylex() != 0 && !carried) {
            }
            if (!carried) {
                // Every byte before the cut is in a token.
                token_start = end;
                token_start_line = yylineno;
            }
            *yy_c_buf_p = yy_hold_char;
            yy_delete_buffer(buffer);
            break;
        } catch (const long_token &) {
        }
        // The scan ends at the long token's set-up, before it stores anything: the scan
        // position and the line are still those of the token's start.
        token_start = yy_c_buf_p;
        token_start_line = yylineno;
        *yy_c_buf_p = yy_hold_char;
        yylex_destroy();
        const auto [matched, matched_rule] = longest_match_to_cut(token_start, end);
        if (matched_rule == c_tokens::unterminated_comment && !input_ends) {
            carried = true;
            break;
        }
        const auto [length, rule] = checked_token(token_start, matched, matched_rule);
        take_token(token_start, length, rule, token_start_line);
        from = token_start + length;
        line = token_start_line + newlines(token_start, length);
    }
    end[0] = at_cut[0];
    end[1] = at_cut[1];
}

// Scans the text of stream, window by window, reading piece bytes at a time and scanning at
// least as much text at a time; false on a read error.
bool scan_text(std::FILE *stream, std::size_t piece)
{
    const std::size_t window_size = piece;
    c_source::text_window text{stream, piece};
    c_source::line_map text_lines{text.splices()};
    window = &text;
    lines = &text_lines;
    void (*const previous)(const char *) = yyset_fatal_handler(leave_on_long_token);
    std::size_t keep = 0;  // the window's first byte still to scan
    int32_t line = 1;
    std::size_t want = window_size;
    bool read = true;
    for (;;) {
        if (!text.refill(keep, want)) {
            read = false;
            break;
        }
        text_lines.drop_passed();
        text_start = text.text();
        text_cut = text_start + text.cut();
        input_ends = text.input_ended() && text.cut() == text.size();
        scan_window(text_start, line);
        keep = static_cast<std::size_t>(token_start - text_start);
        line = token_start_line;
        if (input_ends) {
            break;
        }
        // A carried comment is scanned again in a window that holds twice as much after it.
        want = carried ? 2 * (text.size() - keep) + window_size : window_size;
    }
    yyset_fatal_handler(previous);
    yylex_destroy();
    bytes_read = text.bytes_read();
    return read;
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
        for (int rule = 1; rule <= c_tokens::num_rules; ++rule) {
            counted_at_once[static_cast<std::size_t>(rule)] =
                !looked_at[static_cast<std::size_t>(rule)];
        }
        ++arg;
    }
    std::size_t piece = std::size_t{1} << 16;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--piece") == 0) {
        char *after = nullptr;
        const unsigned long long n = std::strtoull(argv[arg + 1], &after, 10);
        if (*after != '\0' || n == 0 || n > (1u << 30)) {
            std::fputs("c_tokenize: --piece takes a number of bytes from 1 to 2^30\n", stderr);
            return 2;
        }
        piece = static_cast<std::size_t>(n);
        arg += 2;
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
        std::fputs("usage: c_tokenize [--count] [--piece N] [FILE]\n", stderr);
        return 2;
    }
    const bool read = scan_text(file, piece);
    if (!read) {
        std::perror(name);
    }
    if (file != stdin) {
        std::fclose(file);
    }
    if (!read) {
        return 2;
    }
    if (counting) {
        for (int rule = 1; rule <= c_tokens::num_rules; ++rule) {
            if (counts[static_cast<std::size_t>(rule)] != 0) {
                std::printf("%s %ld\n", kind(rule), counts[static_cast<std::size_t>(rule)]);
            }
        }
        std::printf("bytes %zu\n", bytes_read);
    }
    return 0;
}
