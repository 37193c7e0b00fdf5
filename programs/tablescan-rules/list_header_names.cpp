// Writes the names that the headers of a generated scanner take, as two sorted C++ arrays:
//   list_header_names OUTPUT MACROS... --declarations PREPROCESSED
// MACROS are the outputs of the compiler's -dM -E (every #define, predefined or from a header);
// PREPROCESSED is the -E -P output of the same headers, from which the names declared at global
// scope are taken: typedefs, functions, variables, struct/union/enum tags, namespaces, using.
// Run at build time, so that the lists are the compiler's and its library's, not a hand list.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool is_identifier_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool is_identifier_byte(char c)
{
    return is_identifier_start(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string read_all(const char *name, bool &ok)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ok = ok && in.good();
    return text.str();
}

// The NAME of every "#define NAME" or "#define NAME(...)" line.
void add_macros(std::string_view text, std::set<std::string> &names)
{
    constexpr std::string_view define = "#define ";
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.starts_with(define)) {
            continue;
        }
        line.remove_prefix(define.size());
        std::size_t end = 0;
        while (end < line.size() && is_identifier_byte(line[end])) {
            ++end;
        }
        if (end > 0) {
            names.emplace(line.substr(0, end));
        }
    }
}

struct token {
    std::string text;
    bool identifier = false;
};

// Preprocessed C and C++ as tokens: identifiers and single punctuation bytes; literals, numbers
// and any leftover directive lines dropped, so that their bytes cannot count as braces.
std::vector<token> tokenize(std::string_view s)
{
    std::vector<token> tokens;
    std::size_t i = 0;
    const auto skip_quoted = [&](char quote) {
        for (++i; i < s.size() && s[i] != quote; ++i) {
            if (s[i] == '\\') {
                ++i;
            }
        }
        ++i;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (c == '#' && (i == 0 || s[i - 1] == '\n')) {
            i = std::min(s.find('\n', i), s.size());
        } else if (is_identifier_start(c)) {
            const std::size_t start = i;
            while (i < s.size() && is_identifier_byte(s[i])) {
                ++i;
            }
            const std::string_view word = s.substr(start, i - start);
            if (i < s.size() && s[i] == '"' && word.ends_with('R')) {
                // A raw string: R"delim( ... )delim".
                const auto open = s.find('(', i);
                const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
                i = std::min(s.find(close, open), s.size()) + close.size();
            } else if (i < s.size() && (s[i] == '"' || s[i] == '\'') &&
                       (word == "L" || word == "u" || word == "U" || word == "u8")) {
                skip_quoted(s[i]);
            } else {
                tokens.push_back({std::string(word), true});
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0)) {
            // A preprocessing number, digit separators and exponent signs included.
            for (++i; i < s.size(); ++i) {
                const char d = s[i];
                const char before = s[i - 1];
                if (is_identifier_byte(d) || d == '.' ||
                    (d == '\'' && i + 1 < s.size() && is_identifier_byte(s[i + 1])) ||
                    ((d == '+' || d == '-') &&
                     (before == 'e' || before == 'E' || before == 'p' || before == 'P'))) {
                    continue;
                }
                break;
            }
        } else if (c == '"' || c == '\'') {
            skip_quoted(c);
        } else {
            tokens.push_back({std::string(1, c), false});
            ++i;
        }
    }
    return tokens;
}

// Names declared in the global namespace. Namespace bodies are skipped (the namespace's own
// name is kept), extern "C" blocks are looked into, and any other braces (class, enum and
// function bodies, initialisers) hide what they hold.
class global_names {
  public:
    explicit global_names(std::vector<token> tokens) : tokens_(std::move(tokens)) {}

    void add_to(std::set<std::string> &names)
    {
        std::vector<const token *> declaration;
        while (at_ < tokens_.size()) {
            const token &t = tokens_[at_];
            if (t.text == "namespace" && declaration.empty()) {
                namespace_block(names);
            } else if (t.text == "extern" && declaration.empty() && at_ + 1 < tokens_.size() &&
                       tokens_[at_ + 1].text == "{") {
                // extern "C" { (the literal was dropped): its body is global scope.
                at_ += 2;
            } else if (t.text == "}" && declaration.empty()) {
                ++at_;  // the end of an extern "C" block
            } else if (t.text == ";") {
                declared(declaration, names);
                declaration.clear();
                ++at_;
            } else if (t.text == "{") {
                const bool function_body = !declaration.empty() && declaration.back()->text == ")";
                declaration.push_back(&t);
                skip_group("{", "}", declaration);
                if (function_body) {
                    declared(declaration, names);
                    declaration.clear();
                }
            } else if (t.text == "(" || t.text == "[") {
                skip_group(t.text, t.text == "(" ? ")" : "]", declaration);
            } else {
                declaration.push_back(&t);
                ++at_;
            }
        }
    }

  private:
    // From an opening bracket at at_ to past its closing one; the bracket pair stands in the
    // declaration with its contents, braces within included.
    void skip_group(const std::string &open, const std::string &close,
                    std::vector<const token *> &declaration)
    {
        int depth = 0;
        do {
            const token &t = tokens_[at_++];
            depth += t.text == open ? 1 : t.text == close ? -1 : 0;
            declaration.push_back(&t);
        } while (depth > 0 && at_ < tokens_.size());
    }

    void namespace_block(std::set<std::string> &names)
    {
        // The first name of namespace a::b, or of namespace a = ...; none for namespace {.
        ++at_;
        bool first = true;
        while (at_ < tokens_.size() && tokens_[at_].text != "{" && tokens_[at_].text != ";" &&
               tokens_[at_].text != "=") {
            if (first && tokens_[at_].identifier && tokens_[at_].text != "inline") {
                names.insert(tokens_[at_].text);
                first = false;
            }
            ++at_;
        }
        if (at_ < tokens_.size() && tokens_[at_].text == "{") {
            std::vector<const token *> ignored;
            skip_group("{", "}", ignored);
        } else {
            while (at_ < tokens_.size() && tokens_[at_++].text != ";") {
            }
        }
    }

    // The names one declaration at global scope introduces: the tag after struct, union, enum
    // or class; the identifier before a ';', ',', '=', '[' or '(' outside brackets, or before
    // the ')' or '(' of a parenthesised declarator such as (*handler). Attributes and asm labels
    // are not declarators.
    static void declared(const std::vector<const token *> &d, std::set<std::string> &names)
    {
        int parens = 0;
        int braces = 0;
        for (std::size_t i = 0; i < d.size(); ++i) {
            const std::string &t = d[i]->text;
            if (braces == 0 && parens == 0 && d[i]->identifier &&
                (t == "__attribute__" || t == "__asm__" || t == "asm" || t == "__asm" ||
                 t == "alignas" || t == "__declspec" || t == "noexcept" || t == "throw" ||
                 t == "decltype" || t == "sizeof" || t == "__typeof__" || t == "typeof")) {
                // Skip its parenthesised argument.
                if (i + 1 < d.size() && d[i + 1]->text == "(") {
                    int depth = 0;
                    for (++i; i < d.size(); ++i) {
                        depth += d[i]->text == "(" ? 1 : d[i]->text == ")" ? -1 : 0;
                        if (depth == 0) {
                            break;
                        }
                    }
                }
                continue;
            }
            if (t == "{") {
                ++braces;
            } else if (t == "}") {
                --braces;
            } else if (t == "(") {
                ++parens;
            } else if (t == ")") {
                --parens;
            }
            if (braces > 0 || !d[i]->identifier) {
                continue;
            }
            if ((t == "struct" || t == "union" || t == "enum" || t == "class") && parens == 0 &&
                i + 1 < d.size() && d[i + 1]->identifier) {
                names.insert(d[i + 1]->text);
                continue;
            }
            const std::string next = i + 1 < d.size() ? d[i + 1]->text : ";";
            if (parens == 0 &&
                (next == ";" || next == "," || next == "=" || next == "[" || next == "(")) {
                names.insert(t);
            } else if (parens == 1 && (next == ")" || next == "(") && i > 1 &&
                       (d[i - 1]->text == "*" || d[i - 1]->text == "&") && d[i - 2]->text == "(") {
                names.insert(t);
            }
        }
    }

    std::vector<token> tokens_;
    std::size_t at_ = 0;
};

void write_array(std::ostream &out, std::string_view name, const std::set<std::string> &names)
{
    out << "constexpr std::string_view " << name << "[] = {\n";
    for (const std::string &n : names) {
        out << "    \"" << n << "\",\n";
    }
    out << "};\n";
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::cerr << "usage: list_header_names OUTPUT MACROS... --declarations PREPROCESSED\n";
        return 2;
    }
    bool ok = true;
    std::set<std::string> macros;
    std::set<std::string> globals;
    int i = 2;
    for (; i < argc && std::string_view(argv[i]) != "--declarations"; ++i) {
        add_macros(read_all(argv[i], ok), macros);
    }
    for (++i; i < argc; ++i) {
        global_names(tokenize(read_all(argv[i], ok))).add_to(globals);
    }
    // A keyword is refused as a keyword; a macro as a macro.
    for (const std::string &m : macros) {
        globals.erase(m);
    }
    if (!ok || macros.empty() || globals.empty()) {
        std::cerr << "list_header_names: cannot read the preprocessed headers\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Written by list_header_names at build time from the compiler's preprocessor.\n"
        << "// The macros defined by the compiler and the headers of a generated scanner.\n";
    write_array(out, "header_macros", macros);
    out << "// The names those headers declare in the global namespace.\n";
    write_array(out, "header_globals", globals);
    out.close();
    if (!out) {
        std::cerr << "list_header_names: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
