// The C interface to scanner objects: the header a C program includes, and the C++ source that
// defines its functions over tablescan::scanner, both written from one template each with the
// prefix, the table-set type and the table-set header put in.
#include "c_interface_writer.hpp"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace rules_tool {

namespace {

// The scanner struct is only declared, so a C program can hold it by pointer alone and never
// depends on its layout. The extern "C" block, seen by C++ compilers only, gives the C++ source
// the same linkage as the C callers. The order of the token's members counts: the source below
// fills the struct by position. A function added or changed here needs the same change there. The
// text starts right after the opening parenthesis, so the written file has no blank first line.
constexpr std::string_view c_header =
    R"(/* The C interface to scanner objects of the table set @TYPE@, written by tablescan-rules.
 * Each object owns all of its state; objects run concurrently on different threads, each used
 * by one thread at a time. Compile @PREFIX@.cpp, written beside this header, as C++20 and link
 * it with the program and tablescan. */
#ifndef @GUARD@
#define @GUARD@

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct @PREFIX@_scanner @PREFIX@_scanner;

/* A token: its rule (0 at the end of the input), its text (valid until the next call on the
 * object; not NUL-terminated) and the line and column (in bytes, from 1) of its first byte and
 * of the byte after its last. */
typedef struct @PREFIX@_token {
    int rule;
    const char *text;
    size_t length;
    int32_t line;
    int32_t column;
    int32_t end_line;
    int32_t end_column;
} @PREFIX@_token;

/* What an object reads its input with when it is not a stream, a descriptor or memory (a
 * decompressor, a socket, a filter): fills at most count bytes at bytes and returns how many it
 * filled, 0 at the end of the input, or -1 with errno set on an error (EINTR: read again).
 * context is what the object was made with. */
typedef ptrdiff_t (*@PREFIX@_read_function)(void *context, char *bytes, size_t count);

/* A new object on a stream, a file descriptor (not closed by the object), a copy of length
 * bytes, or a read function called with context; null when there is no memory for it. */
@PREFIX@_scanner *@PREFIX@_new_on_stream(FILE *in);
@PREFIX@_scanner *@PREFIX@_new_on_descriptor(int descriptor);
@PREFIX@_scanner *@PREFIX@_new_on_bytes(const char *bytes, size_t length);
@PREFIX@_scanner *@PREFIX@_new_on_reader(@PREFIX@_read_function read, void *context);

/* The longest token the object scans, in bytes (1 GiB unless set; below 16 it is 16): a longer
 * one fails the scan. */
void @PREFIX@_set_length_cap(@PREFIX@_scanner *scanner, int64_t bytes);

/* Sets *token to the next token and returns its rule, 0 at the end of the input, or -1 when the
 * scan failed (a read error, a token over the length cap): @PREFIX@_error tells why. */
int @PREFIX@_next(@PREFIX@_scanner *scanner, @PREFIX@_token *token);

/* The start condition that the next token is scanned in. Setting one that the rules do not
 * have returns -1, and @PREFIX@_error tells why; 0 otherwise. */
int @PREFIX@_condition(const @PREFIX@_scanner *scanner);
int @PREFIX@_set_condition(@PREFIX@_scanner *scanner, int condition);

/* The message of the last failure, "" when there was none, and where the scan stood. */
const char *@PREFIX@_error(const @PREFIX@_scanner *scanner);
int32_t @PREFIX@_error_line(const @PREFIX@_scanner *scanner);
int32_t @PREFIX@_error_column(const @PREFIX@_scanner *scanner);

/* Frees the object and everything it holds (null: nothing). */
void @PREFIX@_delete(@PREFIX@_scanner *scanner);

#ifdef __cplusplus
}
#endif

#endif
)";

// No C caller can handle a C++ exception, so making an object turns any into a null pointer, and
// the next-token function turns a scan error or a failed allocation into -1, with the message and
// place kept in the object. On failure the token is still set in full, with rule -1 and an empty
// text, so its text pointer can be read. The stored message is not cleared by a later success, and
// the pointer the error function returns is into that string, so a later failure or deleting the
// object ends its use.
constexpr std::string_view cpp_source =
    R"(// The C interface to scanner objects of the table set @TYPE@ (@PREFIX@.h), written by
// tablescan-rules: each function over tablescan::scanner, failures turned into the error state.
#include "@PREFIX@.h"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "@TABLES@"
#include "tablescan/scanner_object.hpp"

namespace {

struct @PREFIX@_definition {
    using tables = @TYPE@;
};

}  // namespace

struct @PREFIX@_scanner {
    tablescan::scanner<@PREFIX@_definition> object;
    std::string error;
    int32_t error_line = 0;
    int32_t error_column = 0;

    template <class Input>
    explicit @PREFIX@_scanner(Input input) : object(std::move(input))
    {
    }
};

namespace {

template <class Input>
@PREFIX@_scanner *make(Input input) noexcept
{
    try {
        return new @PREFIX@_scanner(std::move(input));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

@PREFIX@_scanner *@PREFIX@_new_on_stream(FILE *in)
{
    return make(in);
}

@PREFIX@_scanner *@PREFIX@_new_on_descriptor(int descriptor)
{
    return make(descriptor);
}

@PREFIX@_scanner *@PREFIX@_new_on_bytes(const char *bytes, size_t length)
{
    return make(std::string_view(bytes, length));
}

@PREFIX@_scanner *@PREFIX@_new_on_reader(@PREFIX@_read_function read, void *context)
{
    return make(tablescan::read_function([read, context](char *bytes, std::size_t count) {
        return read(context, bytes, count);
    }));
}

void @PREFIX@_set_length_cap(@PREFIX@_scanner *scanner, int64_t bytes)
{
    scanner->object.set_length_cap(bytes);
}

int @PREFIX@_next(@PREFIX@_scanner *scanner, @PREFIX@_token *token)
{
    try {
        const tablescan::token t = scanner->object.next();
        *token = {t.rule, t.text.data(), t.text.size(), t.line, t.column, t.end_line,
                  t.end_column};
        return t.rule;
    } catch (const tablescan::scan_error &e) {
        scanner->error = e.what();
        scanner->error_line = e.line();
        scanner->error_column = e.column();
    } catch (const std::bad_alloc &) {
        scanner->error = "out of dynamic memory in a scanner object";
        scanner->error_line = scanner->object.line();
        scanner->error_column = scanner->object.column();
    }
    *token = {-1, "", 0, scanner->error_line, scanner->error_column, scanner->error_line,
              scanner->error_column};
    return -1;
}

int @PREFIX@_condition(const @PREFIX@_scanner *scanner)
{
    return const_cast<@PREFIX@_scanner *>(scanner)->object.context().condition();
}

int @PREFIX@_set_condition(@PREFIX@_scanner *scanner, int condition)
{
    try {
        scanner->object.context().set_condition(condition);
        return 0;
    } catch (const tablescan::scan_error &e) {
        scanner->error = e.what();
        scanner->error_line = e.line();
        scanner->error_column = e.column();
        return -1;
    }
}

const char *@PREFIX@_error(const @PREFIX@_scanner *scanner)
{
    return scanner->error.c_str();
}

int32_t @PREFIX@_error_line(const @PREFIX@_scanner *scanner)
{
    return scanner->error_line;
}

int32_t @PREFIX@_error_column(const @PREFIX@_scanner *scanner)
{
    return scanner->error_column;
}

void @PREFIX@_delete(@PREFIX@_scanner *scanner)
{
    delete scanner;
}
}
)";

// Copies text in one pass from left to right, replacing each known placeholder as it is met. With
// the prefix calc, "@PREFIX@_next" becomes "calc_next". Inserted values are not scanned again, so
// a value that happens to contain a placeholder is left as it is, and so is an unknown name
// between two @ signs.
std::string filled(std::string_view text, std::string_view prefix, std::string_view type_name,
                   std::string_view tables_header)
{
    std::string guard;
    for (const char c : prefix) {
        // toupper is defined only for values of unsigned char and EOF, so a negative char has to
        // be converted first. The prefix calc gives the guard CALC_SCANNER_H.
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    guard += "_SCANNER_H";
    std::string out;
    // The header has no increment: each round moves i itself, by a placeholder's length in put or
    // by one character below. A branch that did neither would loop for ever.
    for (std::size_t i = 0; i < text.size();) {
        const auto put = [&](std::string_view name, std::string_view value) {
            // Near the end of the text substr gives a shorter view, which is simply unequal, so a
            // cut-off placeholder is copied as plain text and nothing is read past the end.
            if (text.substr(i, name.size()) != name) {
                return false;
            }
            out += value;
            i += name.size();
            return true;
        };
        // The chain stops at the first name that fits, so a round replaces at most one placeholder
        // and the loop tests i again before more is read. A new placeholder needs its own put
        // here.
        if (!put("@PREFIX@", prefix) && !put("@TYPE@", type_name) && !put("@GUARD@", guard) &&
            !put("@TABLES@", tables_header)) {
            out += text[i++];
        }
    }
    return out;
}

// Writes text to path in full or not at all.
// Written as the header is, through write_output: whole or not at all, never over the rules.
bool write_whole(const std::string &path, const std::string &text,
                 const std::optional<file_identity> &rules_file)
{
    // A value returned means failure, and its text completes the message; an empty result means
    // the file was written.
    if (const auto problem = write_output(path, text, rules_file)) {
        std::cerr << "tablescan-rules: cannot write " << *problem << '\n';
        return false;
    }
    return true;
}

}  // namespace

// The form is checked before the reserved start, so only one problem is reported. The prefix
// calc_2 passes, 2calc and the empty prefix fail the first check, and yylex fails the second.
std::optional<std::string> c_prefix_problem(std::string_view prefix)
{
    // The conversion keeps bytes above 127 from reaching isalpha as negative values, for which it
    // is undefined.
    const auto letter = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    };
    // The test for empty must come first, as there is no prefix[0] to read otherwise.
    bool usable = !prefix.empty() && letter(prefix[0]);
    for (const char c : prefix) {
        // Once false, usable stays false, so one bad character anywhere is enough.
        usable = usable && (letter(c) || std::isdigit(static_cast<unsigned char>(c)));
    }
    if (!usable) {
        return "the C interface's prefix '" + std::string(prefix) +
               "' is no C identifier: letters, digits and '_', not a digit first";
    }
    // Both letters must match, in lower case: a prefix with a single y at its start is accepted.
    if (prefix.starts_with("yy")) {
        return "the C interface's prefix '" + std::string(prefix) +
               "' starts with yy, which the runtime's own names take";
    }
    return std::nullopt;
}

// The prefix goes into file names and identifiers just as given, so it should have passed
// c_prefix_problem() before this is called.
bool write_c_interface(const std::string &header_path, std::string_view type_name,
                       std::string_view prefix, const std::optional<file_identity> &rules_file)
{
    // For gen/calc_tables.hpp the directory is "gen/", with its slash kept, and the name left is
    // calc_tables.hpp. A path without a slash gives an empty directory, so both files land in the
    // current one.
    const auto slash = header_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : header_path.substr(0, slash + 1);
    // The source is written beside the table-set header, so its include line needs the bare name;
    // a path with the directory would be looked up from the wrong place.
    const std::string tables_header =
        slash == std::string::npos ? header_path : header_path.substr(slash + 1);
    const std::string stem = dir + std::string(prefix);
    // The header goes first, and the source is tried only if that worked. Each file is whole by
    // itself, but the pair is not: when the source fails, the new header stays.
    return write_whole(stem + ".h", filled(c_header, prefix, type_name, tables_header),
                       rules_file) &&
           write_whole(stem + ".cpp", filled(cpp_source, prefix, type_name, tables_header),
                       rules_file);
}

}  // namespace rules_tool
