// A program's table set copied with one property broken, which the compile-time check of table
// sets must reject. The BREAK_* macro given on the command line picks the property; INTACT_*
// compiles the unchanged copy of a program's set, which must pass, so that a rejection can only
// come from the broken entry. Each copy derives from the program's set and replaces one member.
#include <array>
#include <cstddef>
#include <cstdint>

#include "moreecho/moreecho_tables.hpp"
#include "tablescan/table_set.hpp"
#include "tokentag/tokentag_tables.hpp"
#include "wordtally/wordtally_tables.hpp"

namespace {

// A program's byte classes with one byte given another class.
template <class T>
constexpr std::array<int32_t, 256> classes_with(unsigned char byte, int32_t cls)
{
    std::array<int32_t, 256> classes = T::yy_ec;
    classes[byte] = cls;
    return classes;
}

#if defined(INTACT_WORDTALLY)
struct broken : wordtally::tables {};

#elif defined(INTACT_MOREECHO)
struct broken : moreecho::tables {};

#elif defined(INTACT_TOKENTAG)
struct broken : tokentag::tables {};

#elif defined(BREAK_JAM_STATE_OWNERSHIP)
// The jam state's entry for class 3 (letters) is given to no state.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_chk = {0, 1, 1, 1, 11, 11, 10, 3, 9, 9, 9, 0};
};

#elif defined(BREAK_SECOND_END_OF_BUFFER_STATE)
// State 4, one other byte, accepts the end-of-buffer action in place of the catch-all rule.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 9> yy_acclist = {0, 4, 4, 1, 3, 2, 3, 1, 2};
};

#elif defined(BREAK_CLASS_0_MISSES_END_OF_BUFFER)
// The jam state's entry for class 0, which every state's chain ends in, leads to the jam state.
struct broken : wordtally::tables {
    static constexpr std::array<int16_t, 8> yy_nxt = {0, 4, 5, 6, 7, 7, 7, 7};
};

#elif defined(BREAK_START_STATE_TO_NON_ACCEPTING)
// From the start state class 1 leads to state 2, which accepts nothing.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_nxt = {0, 2, 5, 6, 8, 8, 7, 9, 3, 9, 9, 9};
};

#elif defined(BREAK_JAM_BASE_WITHOUT_ACCEPT_LIST)
// State 2 carries the jam base but accepts nothing.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_base = {0, 0, 8, 7, 8, 0, 0, 0, 0, 8, 4, 2};
};

#elif defined(BREAK_ACCEPT_LIST_ORDER)
// State 5, one digit, lists the catch-all rule before rule 1.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 9> yy_acclist = {0, 4, 3, 3, 1, 2, 3, 1, 2};
};

#elif defined(BREAK_ACCEPT_LIST_ACTION)
// State 4 accepts the end-of-file action, which no accept list may hold.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 9> yy_acclist = {0, 4, 5, 1, 3, 2, 3, 1, 2};
};

#elif defined(BREAK_BASE_PAST_ROWS)
// Template state 10's row starts at 9, so that its class 3 entry would lie at index 12.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_base = {0, 0, 0, 7, 8, 0, 0, 0, 0, 8, 9, 2};
};

#elif defined(BREAK_ACCEPT_POSITION_PAST_LIST)
// The closing entry of yy_accept points one past the end of yy_acclist.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 11> yy_accept = {0, 1, 1, 1, 2, 3, 5, 7, 8, 9, 10};
};

#elif defined(BREAK_BYTE_CLASS_RANGE)
// The byte x has class 4, one past the last class.
struct broken : tokentag::tables {
    static constexpr std::array<int32_t, 256> yy_ec = classes_with<tokentag::tables>('x', 4);
};

#elif defined(BREAK_META_CLASS_RANGE)
// Class 10 (u) maps to meta class 11, one past the last class.
struct broken : moreecho::tables {
    static constexpr std::array<int32_t, 11> yy_meta = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 11};
};

#elif defined(BREAK_TRANSITION_INTO_TEMPLATE)
// Template state 10 leads on digits to itself, a template state, instead of state 7.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_nxt = {0, 4, 5, 6, 8, 8, 10, 9, 3, 9, 9, 9};
};

#elif defined(BREAK_DEFAULT_CHAIN_CYCLE)
// The two template states default to each other, so a chain through them never ends.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_def = {0, 9, 1, 9, 9, 10, 11, 10, 11, 0, 11, 10};
};

#elif defined(BREAK_DEFAULT_CHAIN_TO_STATE_0)
// A template state that owns one class defaults to state 0, which is no state.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 12> yy_def = {0, 9, 1, 9, 9, 10, 11, 10, 11, 0, 0, 9};
};

#elif defined(BREAK_ACCEPT_TABLE_LENGTH)
// yy_accept without its closing entry.
struct broken : wordtally::tables {
    static constexpr std::array<int16_t, 8> yy_accept = {0, 1, 1, 1, 2, 3, 5, 6};
};

#elif defined(BREAK_CHECK_TABLE_LENGTH)
// yy_chk one entry shorter than yy_nxt.
struct broken : tokentag::tables {
    static constexpr std::array<int16_t, 11> yy_chk = {0, 1, 1, 1, 11, 11, 10, 3, 9, 9, 9};
};

#else
#error "no variant chosen: define INTACT_<program> or BREAK_<property>"
#endif

static_assert(tablescan::verify_table_set<broken>());

}  // namespace
