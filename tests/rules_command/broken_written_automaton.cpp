// The dense automaton that the build step wrote for keyword_tokens, copied with one entry
// broken, which the check when compiled must reject. The BREAK_* macro given on the command
// line picks the entry; INTACT compiles the unchanged copy, which must pass, so that a rejection
// can only come from the broken entry. Each copy derives from the set and replaces one member.
#include <array>
#include <cstddef>
#include <cstdint>

#include "keyword_tokens.hpp"
#include "tablescan/dense_automaton.hpp"

namespace {

using K = keyword_tokens;

// A state number other than the one given.
constexpr std::uint8_t other_than(std::uint8_t state)
{
    return static_cast<std::uint8_t>(state == 1 ? 2 : 1);
}

// Whether state s owns the entry of class c in yy_nxt.
constexpr bool owns(std::size_t s, int c)
{
    const auto i = static_cast<std::size_t>(K::yy_base[s] + c);
    return i < K::yy_chk.size() && static_cast<std::size_t>(K::yy_chk[i]) == s;
}

// The first byte whose class state s owns (or does not own) in yy_nxt.
constexpr std::size_t byte_with(std::size_t s, bool owned)
{
    std::size_t byte = 1;
    while (owns(s, K::yy_ec[byte]) != owned) {
        ++byte;
    }
    return byte;
}

// The first state that skips runs.
constexpr std::size_t skipping_state()
{
    std::size_t s = 1;
    while (!K::yy_dense.skips_runs[s]) {
        ++s;
    }
    return s;
}

// The first state that accepts and does not stop, but skips no runs.
constexpr std::size_t accepting_state_without_runs()
{
    std::size_t s = 1;
    while (K::yy_dense.first_action[s] == 0 || K::yy_dense.stops[s] || K::yy_dense.skips_runs[s]) {
        ++s;
    }
    return s;
}

// The written automaton with the transition of state s on byte changed.
constexpr auto next_with(std::size_t s, std::size_t byte)
{
    auto dense = K::yy_dense;
    dense.next[s][byte] = other_than(dense.next[s][byte]);
    return dense;
}

#if defined(INTACT)
struct broken : K {};

#elif defined(BREAK_OWNED_ENTRY)
// The start state's transition on a class it owns.
struct broken : K {
    static constexpr auto yy_dense = next_with(1, byte_with(1, true));
};

#elif defined(BREAK_SKIPPING_ROW)
// A skipping state's transition on a class its default state gives it.
struct broken : K {
    static constexpr auto yy_dense =
        next_with(skipping_state(), byte_with(skipping_state(), false));
};

#elif defined(BREAK_LANES)
// The width of a skipping state's first range, in one lane.
struct broken : K {
    static constexpr auto yy_dense = [] {
        auto dense = K::yy_dense;
        ++dense.lanes[0].width[0][7];
        return dense;
    }();
};

#elif defined(BREAK_FALSE_SKIP)
// An accepting state whose bytes lead elsewhere, marked as skipping runs, with a leave flag.
struct broken : K {
    static constexpr auto yy_dense = [] {
        auto dense = K::yy_dense;
        dense.skips_runs[accepting_state_without_runs()] = true;
        dense.leaves[accepting_state_without_runs()] = true;
        return dense;
    }();
};

#elif defined(BREAK_FIRST_ACTION)
// A skipping state's first action.
struct broken : K {
    static constexpr auto yy_dense = [] {
        auto dense = K::yy_dense;
        ++dense.first_action[skipping_state()];
        return dense;
    }();
};

#elif defined(BREAK_NUL_NEXT)
// A skipping state's transition on the NUL class.
struct broken : K {
    static constexpr auto yy_dense = [] {
        auto dense = K::yy_dense;
        dense.nul_next[skipping_state()] = other_than(dense.nul_next[skipping_state()]);
        return dense;
    }();
};

#elif defined(BREAK_STATE_TYPE)
// Two-byte state numbers for a set whose states fit one byte.
struct broken : K {
    struct wide_automaton {
        std::array<std::array<std::uint16_t, 256>, K::yy_dense.next.size()> next;
        decltype(K::yy_dense.nul_next) nul_next;
        decltype(K::yy_dense.stops) stops;
        decltype(K::yy_dense.first_action) first_action;
        decltype(K::yy_dense.one_byte_rule) one_byte_rule;
        decltype(K::yy_dense.skips_runs) skips_runs;
        decltype(K::yy_dense.leaves) leaves;
        decltype(K::yy_dense.lanes) lanes;
        decltype(K::yy_dense.lane_of) lane_of;
    };
    static constexpr auto yy_dense = [] {
        const auto &d = K::yy_dense;
        wide_automaton wide{{},           d.nul_next, d.stops, d.first_action, d.one_byte_rule,
                            d.skips_runs, d.leaves,   d.lanes, d.lane_of};
        for (std::size_t s = 0; s < wide.next.size(); ++s) {
            for (std::size_t byte = 0; byte < 256; ++byte) {
                wide.next[s][byte] = d.next[s][byte];
            }
        }
        return wide;
    }();
};

#else
#error "define INTACT or one of the BREAK_* macros"
#endif

// Instantiates the view the token loop walks, and with it the check.
static_assert(sizeof(tablescan::written_automaton<broken>) != 0);

}  // namespace
