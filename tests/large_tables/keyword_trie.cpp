// Writes a header that defines a large valid table set: a trie of pseudo-random keywords.
//
//   keyword_trie NAMESPACE JAM_STATE LETTERS SEED > header
//
// Rules 1 to K are the keywords in the order drawn, rule K + 1 the catch-all rule (it counts
// newlines). The keywords are drawn from the first LETTERS bytes after the blank ('!' onwards)
// until the automaton has exactly JAM_STATE - 1 ordinary states (LETTERS up to 220). Byte classes:
// 0 the byte 0, 1 every byte that is not a letter, then one class per letter; the NUL class is 1.
//
// States: 1 the start state, which owns a full row; 2 the second start state, which owns no
// entry and takes the start state's row through its default; 3 the end-of-buffer state; 4 one
// byte that is no letter; then the trie's nodes. A node owns the entries of its children and of
// class 0; its default is the jam state. A node without children carries the jam base. Nodes
// one letter deep accept the catch-all rule (after their keyword, if the letter is one). Rows
// are packed first-fit into yy_nxt / yy_chk, so that the owner check decides every lookup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct node {
    std::map<int, int> children;  // class -> state
    int keyword = 0;              // rule number of the keyword ending here, or 0
    int depth = 0;
};

void print_array(const char *type, const char *name, const std::vector<int> &values)
{
    std::printf("    static constexpr std::array<%s, %zu> %s = {", type, values.size(), name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::printf("%s%s%d", i == 0 ? "" : ",", i % 20 == 0 ? "\n        " : " ", values[i]);
    }
    std::printf("};\n");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: keyword_trie NAMESPACE JAM_STATE LETTERS SEED\n");
        return 1;
    }
    const char *const name = argv[1];
    const int jam = std::atoi(argv[2]);
    const int letters = std::atoi(argv[3]);
    std::uint32_t random = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    if (jam < 6 || letters < 1 || letters > 220) {
        std::fprintf(stderr, "keyword_trie: JAM_STATE from 6, LETTERS 1 to 220\n");
        return 1;
    }
    const auto next_random = [&random](int bound) {
        random = random * 1103515245u + 12345u;
        return static_cast<int>((random >> 8) % static_cast<std::uint32_t>(bound));
    };

    const int last = jam - 1;
    const int classes = letters + 2;
    std::vector<node> nodes(static_cast<std::size_t>(jam + 1));  // by state; 5 onwards the trie
    int states = 4;
    std::vector<std::string> keywords;
    while (states < last) {
        const int length = 1 + next_random(8);
        int at = 1;
        std::string word;
        bool added = false;
        for (int i = 0; i < length && states < last; ++i) {
            const int cls = 2 + next_random(letters);
            word += static_cast<char>(static_cast<unsigned char>('!' + cls - 2));
            auto &children = nodes[static_cast<std::size_t>(at)].children;
            if (children.count(cls) == 0) {
                children[cls] = ++states;
                nodes[static_cast<std::size_t>(states)].depth = i + 1;
                added = true;
            }
            at = children[cls];
        }
        node &end = nodes[static_cast<std::size_t>(at)];
        if (end.keyword == 0 && (added || next_random(4) == 0)) {
            keywords.push_back(word);
            end.keyword = static_cast<int>(keywords.size());
        }
    }
    // A node that is no keyword's end and has no children would stop without accepting: none is
    // made, since every word drawn either ends at a new node (and becomes a keyword) or follows
    // nodes that exist; a word cut short at the state limit ends at a new node too.
    const int rules = static_cast<int>(keywords.size()) + 1;
    const int eob_action = rules + 1;

    // The rows each state owns: class -> next state.
    std::vector<std::map<int, int>> rows(static_cast<std::size_t>(jam + 1));
    for (int c = 1; c < classes; ++c) {
        const auto &children = nodes[1].children;
        rows[1][c] = children.count(c) != 0 ? children.at(c) : 4;
    }
    rows[1][0] = 3;
    rows[3][0] = jam;
    for (int s = 5; s <= last; ++s) {
        if (!nodes[static_cast<std::size_t>(s)].children.empty()) {
            rows[static_cast<std::size_t>(s)] = nodes[static_cast<std::size_t>(s)].children;
            rows[static_cast<std::size_t>(s)][0] = 3;
        }
    }
    for (int c = 0; c < classes; ++c) {
        rows[static_cast<std::size_t>(jam)][c] = c == 0 ? 3 : jam;
    }

    // First-fit packing; every state that carries the jam base shares the jam state's row.
    std::vector<int> base(static_cast<std::size_t>(jam + 1), 0);
    std::vector<int> nxt;
    std::vector<int> chk;
    const auto place = [&](int s) {
        const auto &row = rows[static_cast<std::size_t>(s)];
        for (int b = 0;; ++b) {
            bool fits = true;
            for (const auto &[c, to] : row) {
                const auto i = static_cast<std::size_t>(b + c);
                fits = fits && (i >= chk.size() || chk[i] == 0);
            }
            if (!fits) {
                continue;
            }
            if (chk.size() < static_cast<std::size_t>(b + classes)) {
                chk.resize(static_cast<std::size_t>(b + classes), 0);
                nxt.resize(chk.size(), 0);
            }
            for (const auto &[c, to] : row) {
                chk[static_cast<std::size_t>(b + c)] = s;
                nxt[static_cast<std::size_t>(b + c)] = to;
            }
            base[static_cast<std::size_t>(s)] = b;
            return;
        }
    };
    const auto stops = [&](int s) {
        return s == 4 || (s >= 5 && rows[static_cast<std::size_t>(s)].empty());
    };
    for (int s = 1; s <= last; ++s) {
        if (!rows[static_cast<std::size_t>(s)].empty()) {
            place(s);
        }
    }
    // The jam state's row last and highest, so that yy_nxt ends with it.
    {
        const int b = static_cast<int>(chk.size());
        chk.resize(static_cast<std::size_t>(b + classes), jam);
        nxt.resize(chk.size(), jam);
        nxt[static_cast<std::size_t>(b)] = 3;
        base[static_cast<std::size_t>(jam)] = b;
    }
    if (chk.size() > 32767) {
        std::fprintf(stderr, "keyword_trie: the rows do not fit 16-bit entries\n");
        return 1;
    }
    std::vector<int> def(static_cast<std::size_t>(jam + 1), jam);
    def[0] = 0;
    def[2] = 1;
    def[static_cast<std::size_t>(jam)] = 0;
    for (int s = 1; s <= last; ++s) {
        if (stops(s)) {
            base[static_cast<std::size_t>(s)] = base[static_cast<std::size_t>(jam)];
        }
    }
    base[2] = base[static_cast<std::size_t>(jam)] - 1;  // owns nothing: chk there is never 2

    // Accept lists, positions from 1.
    std::vector<int> accept{0};
    std::vector<int> acclist{0};
    for (int s = 1; s <= jam + 1; ++s) {
        accept.push_back(static_cast<int>(acclist.size()));
        if (s > jam) {
            break;
        }
        if (s == 3) {
            acclist.push_back(eob_action);
        } else if (s == 4) {
            acclist.push_back(rules);
        } else if (s >= 5) {
            const node &n = nodes[static_cast<std::size_t>(s)];
            if (n.keyword != 0) {
                acclist.push_back(n.keyword);
            }
            if (n.depth == 1) {
                acclist.push_back(rules);
            }
        }
    }
    std::vector<int> ec(256, 1);
    ec[0] = 0;
    for (int l = 0; l < letters; ++l) {
        ec[static_cast<std::size_t>('!' + l)] = 2 + l;
    }
    std::vector<int> meta(static_cast<std::size_t>(classes));
    for (int c = 0; c < classes; ++c) {
        meta[static_cast<std::size_t>(c)] = c;
    }
    std::vector<int> eol(static_cast<std::size_t>(rules + 1), 0);
    eol[static_cast<std::size_t>(rules)] = 1;

    std::printf("// Generated by keyword_trie: %d keywords, %d letters, jam state %d.\n", rules - 1,
                letters, jam);
    std::printf("#include <array>\n#include <cstdint>\n\nnamespace %s {\n\n", name);
    std::printf("inline constexpr const char *keywords[] = {");
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        std::printf("%s\"", k % 8 == 0 ? "\n    " : " ");
        for (const char ch : keywords[k]) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte >= 127) {
                std::printf("\\%03o", byte);
            } else {
                std::printf(ch == '"' || ch == '\\' || ch == '?' ? "\\%c" : "%c", ch);
            }
        }
        std::printf("\",");
    }
    std::printf("};\n\nstruct tables {\n");
    std::printf("    static constexpr int num_rules = %d;\n", rules);
    std::printf("    static constexpr int num_classes = %d;\n", classes);
    std::printf("    static constexpr int last_state = %d;\n", last);
    std::printf("    static constexpr int jam_state = %d;\n", jam);
    std::printf("    static constexpr int jam_base = %d;\n", base[static_cast<std::size_t>(jam)]);
    std::printf("    static constexpr int template_threshold = %d;\n", jam + 1);
    std::printf("    static constexpr int nul_class = 1;\n");
    print_array("int32_t", "yy_ec", ec);
    print_array("int32_t", "yy_meta", meta);
    print_array("int16_t", "yy_base", base);
    print_array("int16_t", "yy_def", def);
    print_array("int16_t", "yy_nxt", nxt);
    print_array("int16_t", "yy_chk", chk);
    print_array("int16_t", "yy_accept", accept);
    print_array("int16_t", "yy_acclist", acclist);
    print_array("int32_t", "yy_rule_can_match_eol", eol);
    std::printf("};\n\n}  // namespace %s\n", name);
    return 0;
}
