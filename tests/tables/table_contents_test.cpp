// The three program table sets, expanded state by state and class by class, against the automata
// the programs are meant to have. The expected data below is written out from what each
// program's rules mean, not taken from the tables: a wrong entry in yy_nxt, yy_chk, yy_def,
// yy_base or yy_meta shows up as a wrong next state, a wrong yy_accept or yy_acclist entry as a
// wrong accept list.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "moreecho/moreecho_tables.hpp"
#include "tablescan/dense_automaton.hpp"
#include "tablescan/table_set.hpp"
#include "tokentag/tokentag_tables.hpp"
#include "wordtally/wordtally_tables.hpp"

static_assert(tablescan::verify_table_set<wordtally::tables>());
static_assert(tablescan::verify_table_set<moreecho::tables>());
static_assert(tablescan::verify_table_set<tokentag::tables>());

namespace {

// One state: its next state for every class, its accept list, whether it stops the walk.
struct state_row {
    int state;
    std::vector<int> next;  // indexed by class
    std::vector<int> accepts;
    bool stops;
};

// A template state: where a default chain that reaches it with class c goes on.
struct template_row {
    int state;
    std::vector<int> next;  // indexed by the class before its mapping to the meta class
};

struct expected_set {
    int num_rules;
    int num_classes;
    int last_state;
    int jam_state;
    int jam_base;
    int template_threshold;
    int nul_class;
    int (*class_of)(int byte);
    std::vector<int> rule_can_match_eol;  // from index 0
    std::vector<state_row> states;        // states 1 to the jam state, in order
    std::vector<template_row> templates;
};

bool is_letter(int byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool is_digit(int byte)
{
    return byte >= '0' && byte <= '9';
}

int wordtally_class(int byte)
{
    return byte == 0 ? 0 : is_letter(byte) ? 2 : 1;
}

int moreecho_class(int byte)
{
    constexpr std::string_view keyword_bytes = "-adegklmu";  // classes 2 to 10, in this order
    if (byte == 0) {
        return 0;
    }
    const std::size_t at = keyword_bytes.find(static_cast<char>(byte));
    return at == std::string_view::npos ? 1 : static_cast<int>(at) + 2;
}

int tokentag_class(int byte)
{
    return byte == 0 ? 0 : is_digit(byte) ? 2 : is_letter(byte) ? 3 : 1;
}

// The rows are laid out to be read against the programs' rules.
// clang-format off
const expected_set wordtally_expected{
    .num_rules = 2,
    .num_classes = 3,
    .last_state = 6,
    .jam_state = 7,
    .jam_base = 5,
    .template_threshold = 8,
    .nul_class = 1,
    .class_of = wordtally_class,
    .rule_can_match_eol = {0, 0, 1},
    .states = {
        // state       class 0, 1, 2   accepts  stops
        {1, /* start */ {3, 4, 5}, {}, false},
        {2, /* start */ {3, 4, 5}, {}, false},
        {3, /* eob   */ {7, 7, 7}, {3}, false},
        {4, /* other */ {3, 7, 7}, {2}, true},
        {5, /* a     */ {3, 7, 6}, {1, 2}, false},
        {6, /* ab    */ {3, 7, 6}, {1}, false},
        {7, /* jam   */ {3, 7, 7}, {}, true},
    },
    .templates = {{8, {3, 7, 6}}},
};
// clang-format on

// moreecho's states have few transitions besides those to the jam state 16: a row leads to
// otherwise, the jam state unless given, on every class but those listed in moves.
state_row sparse(int state, std::initializer_list<std::pair<int, int>> moves,
                 std::vector<int> accepts, bool stops, int otherwise = 16)
{
    state_row row{state, std::vector<int>(11, otherwise), std::move(accepts), stops};
    for (const auto &[cls, to] : moves) {
        row.next[static_cast<std::size_t>(cls)] = to;
    }
    return row;
}

// clang-format off
// Classes: 0 sentinel, 1 other, 2 '-', 3 a, 4 d, 5 e, 6 g, 7 k, 8 l, 9 m, 10 u.
const expected_set moreecho_expected{
    .num_rules = 3,
    .num_classes = 11,
    .last_state = 15,
    .jam_state = 16,
    .jam_base = 19,
    .template_threshold = 17,
    .nul_class = 1,
    .class_of = moreecho_class,
    .rule_can_match_eol = {0, 0, 0, 1},
    .states = {
        sparse(1, {{0, 3}, {7, 5}, {9, 6}}, {}, false, 4),
        sparse(2, {{0, 3}, {7, 5}, {9, 6}}, {}, false, 4),
        sparse(3, {}, {4}, false),
        sparse(4, {{0, 3}}, {3}, true),
        sparse(5, {{0, 3}, {8, 7}}, {3}, false),    // k
        sparse(6, {{0, 3}, {5, 8}}, {3}, false),    // m
        sparse(7, {{0, 3}, {10, 9}}, {}, false),    // kl
        sparse(8, {{0, 3}, {6, 10}}, {}, false),    // me
        sparse(9, {{0, 3}, {4, 11}}, {}, false),    // klu
        sparse(10, {{0, 3}, {3, 12}}, {}, false),   // meg
        sparse(11, {{0, 3}, {6, 13}}, {}, false),   // klud
        sparse(12, {{0, 3}, {2, 14}}, {}, false),   // mega
        sparse(13, {{0, 3}, {5, 15}}, {}, false),   // kludg
        sparse(14, {{0, 3}}, {1}, true),            // mega-
        sparse(15, {{0, 3}}, {2}, true),            // kludge
        sparse(16, {{0, 3}}, {}, true),             // jam
    },
    .templates = {{17, {3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}}},
};
// clang-format on

// clang-format off
const expected_set tokentag_expected{
    .num_rules = 3,
    .num_classes = 4,
    .last_state = 8,
    .jam_state = 9,
    .jam_base = 8,
    .template_threshold = 10,
    .nul_class = 1,
    .class_of = tokentag_class,
    .rule_can_match_eol = {0, 0, 0, 1},
    .states = {
        // state          class 0, 1, 2, 3   accepts  stops
        {1, /* start   */ {3, 4, 5, 6}, {}, false},
        {2, /* start   */ {3, 4, 5, 6}, {}, false},
        {3, /* eob     */ {9, 9, 9, 9}, {4}, false},
        {4, /* other   */ {3, 9, 9, 9}, {3}, true},
        {5, /* 1       */ {3, 9, 7, 9}, {1, 3}, false},
        {6, /* a       */ {3, 9, 8, 8}, {2, 3}, false},
        {7, /* 12      */ {3, 9, 7, 9}, {1}, false},
        {8, /* a1, ab  */ {3, 9, 8, 8}, {2}, false},
        {9, /* jam     */ {3, 9, 9, 9}, {}, true},
    },
    .templates = {{10, {3, 9, 7, 9}}, {11, {3, 9, 8, 8}}},
};
// clang-format on

// The accept list of state s, as the fall-back reads it: empty when yy_accept[s] is 0.
template <class T>
std::vector<int> accept_list(int s)
{
    std::vector<int> list;
    const int lp = T::yy_accept[static_cast<std::size_t>(s)];
    const int end = T::yy_accept[static_cast<std::size_t>(s) + 1];
    for (int i = lp; lp != 0 && i < end; ++i) {
        list.push_back(T::yy_acclist[static_cast<std::size_t>(i)]);
    }
    return list;
}

template <class T>
void expect_parameters(const expected_set &e)
{
    EXPECT_EQ(T::num_rules, e.num_rules);
    EXPECT_EQ(T::num_classes, e.num_classes);
    EXPECT_EQ(T::last_state, e.last_state);
    EXPECT_EQ(T::jam_state, e.jam_state);
    EXPECT_EQ(T::jam_base, e.jam_base);
    EXPECT_EQ(T::template_threshold, e.template_threshold);
    EXPECT_EQ(T::nul_class, e.nul_class);
    EXPECT_EQ(std::vector<int>(T::yy_rule_can_match_eol.begin(), T::yy_rule_can_match_eol.end()),
              e.rule_can_match_eol);
    // Index 0 of the tables indexed by state or rule is a placeholder.
    EXPECT_EQ(T::yy_base[0], 0);
    EXPECT_EQ(T::yy_def[0], 0);
    EXPECT_EQ(T::yy_accept[0], 0);
    EXPECT_EQ(T::yy_acclist[0], 0);
    EXPECT_EQ(T::yy_meta[0], 0);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(T::yy_ec[static_cast<std::size_t>(byte)], e.class_of(byte)) << "byte " << byte;
    }
}

template <class T>
void expect_states(const expected_set &e)
{
    ASSERT_EQ(e.states.size(), static_cast<std::size_t>(T::jam_state));
    for (const state_row &row : e.states) {
        SCOPED_TRACE(testing::Message() << "state " << row.state);
        EXPECT_EQ(&row - e.states.data(), row.state - 1) << "rows are out of order";
        ASSERT_EQ(row.next.size(), static_cast<std::size_t>(T::num_classes));
        for (int c = 0; c < T::num_classes; ++c) {
            EXPECT_EQ(tablescan::transition<T>(row.state, c), row.next[static_cast<std::size_t>(c)])
                << "class " << c;
        }
        EXPECT_EQ(accept_list<T>(row.state), row.accepts);
        EXPECT_EQ(tablescan::first_action<T>(row.state), row.accepts.empty() ? 0 : row.accepts[0]);
        EXPECT_EQ(T::yy_base[static_cast<std::size_t>(row.state)] == T::jam_base, row.stops);
    }
    // Template states, as a default chain reaches them: with the class mapped to its meta class.
    for (const template_row &row : e.templates) {
        SCOPED_TRACE(testing::Message() << "template state " << row.state);
        EXPECT_GE(row.state, T::template_threshold);
        for (int c = 0; c < T::num_classes; ++c) {
            const int meta = T::yy_meta[static_cast<std::size_t>(c)];
            EXPECT_EQ(tablescan::transition<T>(row.state, meta),
                      row.next[static_cast<std::size_t>(c)])
                << "class " << c;
        }
    }
    EXPECT_EQ(T::yy_base.size(),
              static_cast<std::size_t>(T::template_threshold) + e.templates.size());
}

// The dense automaton the token loop walks, byte by byte, against the transition step and
// against the expected rows.
template <class T>
void expect_dense_automaton(const expected_set &e)
{
    constexpr const auto &a = tablescan::automaton_of<T>;
    ASSERT_EQ(a.states, static_cast<std::size_t>(T::jam_state) + 1);
    for (const state_row &row : e.states) {
        SCOPED_TRACE(testing::Message() << "state " << row.state);
        const auto s = static_cast<std::size_t>(row.state);
        for (int byte = 0; byte < 256; ++byte) {
            const int cls = T::yy_ec[static_cast<std::size_t>(byte)];
            ASSERT_EQ(a.next[s][static_cast<std::size_t>(byte)],
                      tablescan::transition<T>(row.state, cls))
                << "byte " << byte;
            ASSERT_EQ(a.next[s][static_cast<std::size_t>(byte)],
                      row.next[static_cast<std::size_t>(e.class_of(byte))])
                << "byte " << byte;
        }
        EXPECT_EQ(a.next[s][0], row.next[0]);  // the byte 0 takes class 0, the sentinel's
        EXPECT_EQ(a.nul_next[s], tablescan::transition<T>(row.state, T::nul_class));
        EXPECT_EQ(a.nul_next[s], row.next[static_cast<std::size_t>(e.nul_class)]);
        EXPECT_EQ(a.stops[s], row.stops);
        EXPECT_EQ(a.first_action[s], row.accepts.empty() ? 0 : row.accepts[0]);
    }
    // A real NUL, scanned on with the NUL class, leads from the start states to the state of one
    // byte that begins no longer token, and from every other state into the jam state.
    for (const state_row &row : e.states) {
        const int expected = row.state <= 2 ? 4 : T::jam_state;
        EXPECT_EQ(a.nul_next[static_cast<std::size_t>(row.state)], expected)
            << "state " << row.state;
    }
}

TEST(ProgramTables, WordtallyEncodesItsRules)
{
    expect_parameters<wordtally::tables>(wordtally_expected);
    expect_states<wordtally::tables>(wordtally_expected);
    expect_dense_automaton<wordtally::tables>(wordtally_expected);
}

TEST(ProgramTables, MoreechoEncodesItsRules)
{
    expect_parameters<moreecho::tables>(moreecho_expected);
    expect_states<moreecho::tables>(moreecho_expected);
    expect_dense_automaton<moreecho::tables>(moreecho_expected);
}

TEST(ProgramTables, TokentagEncodesItsRules)
{
    expect_parameters<tokentag::tables>(tokentag_expected);
    expect_states<tokentag::tables>(tokentag_expected);
    expect_dense_automaton<tokentag::tables>(tokentag_expected);
}

// One entry the transition step looks at: the state, the class it uses there, the row index.
struct probe {
    int state;
    int cls;
    int index;
    friend bool operator==(const probe &, const probe &) = default;
    friend std::ostream &operator<<(std::ostream &os, const probe &p)
    {
        return os << "{state " << p.state << ", class " << p.cls << ", index " << p.index << "}";
    }
};

// The transition step, recording every entry it examines.
template <class T>
int traced_transition(int s, int c, std::vector<probe> &trace)
{
    for (;;) {
        const int i = T::yy_base[static_cast<std::size_t>(s)] + c;
        trace.push_back({s, c, i});
        if (T::yy_chk[static_cast<std::size_t>(i)] == s) {
            return T::yy_nxt[static_cast<std::size_t>(i)];
        }
        s = T::yy_def[static_cast<std::size_t>(s)];
        if (s >= T::template_threshold) {
            c = T::yy_meta[static_cast<std::size_t>(c)];
        }
    }
}

// A scan from the start state over bytes: the walk up to a state carrying the jam base, then
// the fall-back to the last accepting state.
struct scan {
    std::vector<int> stack;  // every state the walk entered, the start state first
    std::size_t walked;      // bytes the walk consumed
    std::size_t token;       // length of the match
    int action;
};

template <class T>
scan scan_from_start(std::string_view bytes)
{
    scan r{{1}, 0, 0, 0};
    int s = 1;
    do {
        s = tablescan::transition<T>(s, T::yy_ec[static_cast<unsigned char>(bytes[r.walked++])]);
        r.stack.push_back(s);
    } while (T::yy_base[static_cast<std::size_t>(s)] != T::jam_base);
    r.token = r.walked;
    std::size_t top = r.stack.size() - 1;
    while (tablescan::first_action<T>(r.stack[top]) == 0) {
        --top;
        --r.token;
    }
    r.action = tablescan::first_action<T>(r.stack[top]);
    return r;
}

TEST(ProgramTables, MoreechoFallsBackFromAnUnfinishedKeyword)
{
    using T = moreecho::tables;
    const std::vector<std::pair<char, std::vector<probe>>> steps = {
        {'m', {{1, 9, 9}}},
        {'e', {{6, 5, 16}}},
        {'x', {{8, 1, 9}, {16, 1, 20}}},  // state 1 owns index 9; 8 defaults to the jam state
    };
    const std::vector<int> next = {6, 8, 16};
    int s = 1;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::vector<probe> trace;
        const int cls = T::yy_ec[static_cast<unsigned char>(steps[k].first)];
        s = traced_transition<T>(s, cls, trace);
        EXPECT_EQ(trace, steps[k].second) << "byte " << steps[k].first;
        EXPECT_EQ(s, next[k]) << "byte " << steps[k].first;
    }

    const scan r = scan_from_start<T>("mex");
    EXPECT_EQ(r.stack, (std::vector<int>{1, 6, 8, 16}));
    EXPECT_EQ(r.walked, 3U);
    EXPECT_EQ(r.token, 1U);  // m alone, by the catch-all rule
    EXPECT_EQ(r.action, 3);
}

TEST(ProgramTables, MoreechoTakesAByteThroughTheTemplateState)
{
    using T = moreecho::tables;
    std::vector<probe> trace;
    EXPECT_EQ(traced_transition<T>(1, T::yy_ec['a'], trace), 4);
    // State 1 does not own index 3; its default is template 17, where class 3 becomes meta 1.
    EXPECT_EQ(trace, (std::vector<probe>{{1, 3, 3}, {17, 1, 1}}));

    const scan r = scan_from_start<T>("ax");
    EXPECT_EQ(r.stack, (std::vector<int>{1, 4}));
    EXPECT_EQ(r.walked, 1U);  // state 4 stops the walk: the x is not read
    EXPECT_EQ(r.token, 1U);
    EXPECT_EQ(r.action, 3);
}

}  // namespace
