// lua_tokenize [FILE]: the tokens of a Lua 5.4 chunk (standard input without FILE), one a line,
// as "LINE KIND TEXT" with tabs between:
//   keyword, name, operator     the token's text
//   integer, float              the numeral's text, then its value (decimal, or %a for a float)
//   string                      the value's bytes in hex, short and long strings alike
// Comments and blanks are left out. A lexical error ends the output with "LINE error MESSAGE" on
// standard error, in Lua's words, and exit status 1. Lines are counted at each '\n', as the
// runtime counts them (Lua also counts a lone '\r'); a name longer than the token text (8191
// bytes) ends the process as the runtime's fatal error.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lua_tokens.hpp"
#include "tablescan/give_back.hpp"
#include "tablescan/start_condition.hpp"
#include "tablescan/token_loop.hpp"

namespace {

using tokens = lua_tokens;

std::string value;         // the string being read
int32_t string_line = 0;   // the line where it opened
int32_t long_level = 0;    // the '=' of the open long bracket
bool first_piece = false;  // a newline right after the opening bracket is not part of the value

std::string_view token()
{
    return {yytext, static_cast<std::size_t>(yyleng)};
}

[[noreturn]] void lexical_error(int32_t line, const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%" PRId32 "\terror\t%s\n", line, message.c_str());
    std::exit(1);
}

void print(const char *kind, std::string_view text)
{
    std::printf("%" PRId32 "\t%s\t%.*s\n", yylineno, kind, static_cast<int>(text.size()),
                text.data());
}

void print_string()
{
    std::printf("%" PRId32 "\tstring\t", string_line);
    for (const char c : value) {
        std::printf("%02x", static_cast<unsigned char>(c));
    }
    std::putchar('\n');
}

int hex_value(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// An integer numeral: decimal ones that overflow are floats, as in Lua; hex ones wrap around.
void print_integer(std::string_view text)
{
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t v = 0;
        for (const char c : text.substr(2)) {
            v = v * 16 + static_cast<uint64_t>(hex_value(c));
        }
        std::printf("%" PRId32 "\tinteger\t%.*s\t%" PRId64 "\n", yylineno,
                    static_cast<int>(text.size()), text.data(), static_cast<int64_t>(v));
        return;
    }
    uint64_t v = 0;
    for (const char c : text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (v > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) {
            std::printf("%" PRId32 "\tfloat\t%.*s\t%a\n", yylineno, static_cast<int>(text.size()),
                        text.data(), std::strtod(yytext, nullptr));
            return;
        }
        v = v * 10 + digit;
    }
    std::printf("%" PRId32 "\tinteger\t%.*s\t%" PRId64 "\n", yylineno,
                static_cast<int>(text.size()), text.data(), static_cast<int64_t>(v));
}

// The bytes of a code point up to 2^31 - 1, in the extended UTF-8 of Lua's \u{...}.
void append_utf8(uint32_t x)
{
    if (x < 0x80) {
        value += static_cast<char>(x);
        return;
    }
    char bytes[6];
    int n = 0;
    uint32_t first_max = 0x3f;
    do {
        bytes[n++] = static_cast<char>(0x80 | (x & 0x3f));
        x >>= 6;
        first_max >>= 1;
    } while (x > first_max);
    bytes[n++] = static_cast<char>((~first_max << 1) | x);
    while (n > 0) {
        value += bytes[--n];
    }
}

void escape(int rule)
{
    const std::string_view t = token();
    switch (rule) {
    case tokens::escape_char: {
        constexpr std::string_view from = "abfnrtv\\\"'";
        constexpr std::string_view to = "\a\b\f\n\r\t\v\\\"'";
        value += to[from.find(t[1])];
        break;
    }
    case tokens::escape_newline:
        value += '\n';
        break;
    case tokens::escape_skip:
        break;
    case tokens::escape_hex:
        value += static_cast<char>(hex_value(t[2]) * 16 + hex_value(t[3]));
        break;
    case tokens::escape_decimal: {
        const int v = std::atoi(yytext + 1);
        if (v > 255) {
            lexical_error(yylineno, "decimal escape too large");
        }
        value += static_cast<char>(v);
        break;
    }
    case tokens::escape_utf8: {
        uint32_t x = 0;
        for (const char c : t.substr(3, t.size() - 4)) {
            x = x * 16 + static_cast<uint32_t>(hex_value(c));
            if (x > 0x7fffffffu) {
                lexical_error(yylineno, "UTF-8 value too large");
            }
        }
        append_utf8(x);
        break;
    }
    default:  // bad_escape
        if (t.size() == 1) {
            lexical_error(yylineno, "unfinished string");
        }
        lexical_error(yylineno - (t[1] == '\n' ? 1 : 0), t[1] == 'x' ? "hexadecimal digit expected"
                                                         : t[1] == 'u' ? "missing '{' in \\u{xxxx}"
                                                                       : "invalid escape sequence");
    }
}

std::optional<int> action(int rule)
{
    const std::string_view t = token();
    if (rule <= tokens::kw_while) {
        print("keyword", t);
    } else if (rule == tokens::name) {
        print("name", t);
    } else if (rule == tokens::number_int) {
        print_integer(t);
    } else if (rule == tokens::number_float || rule == tokens::number_hex_float) {
        std::printf("%" PRId32 "\tfloat\t%s\t%a\n", yylineno, yytext, std::strtod(yytext, nullptr));
    } else if (rule == tokens::malformed) {
        lexical_error(yylineno, "malformed number near '" + std::string(t) + "'");
    } else if (rule == tokens::long_open || rule == tokens::long_comment_open) {
        const bool comment = rule == tokens::long_comment_open;
        long_level = yyleng - (comment ? 4 : 2);
        value.clear();
        string_line = yylineno;
        first_piece = true;
        tablescan::push_condition(comment ? tokens::conditions::long_comment
                                          : tokens::conditions::long_string);
        return std::nullopt;
    } else if (rule == tokens::long_close) {
        if (yyleng - 2 != long_level) {
            // A bracket of another level is text: its first ']' only, and the scan goes on.
            tablescan::give_back<tokens>(yyleng - 1);
            value += ']';
        } else {
            if (tablescan::current_condition() == tokens::conditions::long_string) {
                print_string();
            }
            tablescan::pop_condition();
        }
    } else if (rule == tokens::long_text) {
        value += t;
    } else if (rule == tokens::long_newline) {
        if (!first_piece) {
            value += '\n';
        }
    } else if (rule == tokens::line_comment_open) {
        tablescan::push_condition(tokens::conditions::line_comment);
    } else if (rule == tokens::comment_end) {
        tablescan::pop_condition();
    } else if (rule == tokens::dq_open || rule == tokens::sq_open) {
        value.clear();
        string_line = yylineno;
        tablescan::push_condition(rule == tokens::dq_open ? tokens::conditions::dq_string
                                                          : tokens::conditions::sq_string);
    } else if (rule == tokens::dq_close || rule == tokens::sq_close) {
        print_string();
        tablescan::pop_condition();
    } else if (rule == tokens::dq_text || rule == tokens::sq_text) {
        value += t;
    } else if (rule >= tokens::escape_char && rule <= tokens::bad_escape) {
        escape(rule);
    } else if (rule == tokens::string_newline) {
        lexical_error(yylineno - (t[0] == '\n' ? 1 : 0), "unfinished string");
    } else if (rule >= tokens::op_ellipsis && rule <= tokens::op_single) {
        print("operator", t);
    } else if (rule != tokens::comment_text && rule != tokens::blank && rule != tokens::newline) {
        // The catch-all rule: a byte that starts no token.
        lexical_error(yylineno, "unexpected symbol near '" + std::string(t) + "'");
    }
    first_piece = false;
    return std::nullopt;
}

struct lua_scanner {
    using tables = tokens;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule) { return ::action(rule); }

    static int end_of_input(int action)
    {
        switch (action) {
        case tokens::unfinished_long_string:
            lexical_error(yylineno, "unfinished long string");
        case tokens::unfinished_long_comment:
            lexical_error(yylineno, "unfinished long comment");
        case tokens::unfinished_dq_string:
        case tokens::unfinished_sq_string:
            lexical_error(yylineno, "unfinished string");
        default:  // the end of the input, in a line comment too
            return 0;
        }
    }
};

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<lua_scanner>();
}

extern "C" int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    if (argc > 2) {
        std::fputs("usage: lua_tokenize [FILE]\n", stderr);
        return 2;
    }
    if (argc == 2) {
        yyin = std::fopen(argv[1], "rb");
        if (yyin == nullptr) {
            std::perror(argv[1]);
            return 2;
        }
    }
    yylex();
    yylex_destroy();
    return std::fflush(stdout) == 0 ? 0 : 2;
}
