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
    while (!K::yy_dense_skips_runs[s]) {
        ++s;
    }
    return s;
}

// The first state that accepts and does not stop, but skips no runs.
constexpr std::size_t accepting_state_without_runs()
{
    std::size_t s = 1;
    while (K::yy_dense_first_action[s] == 0 || K::yy_dense_stops[s] ||
           K::yy_dense_skips_runs[s]) {
        ++s;
    }
    return s;
}

constexpr auto next_with(std::size_t s, std::size_t byte)
{
    auto next = K::yy_dense_next;
    next[s][byte] = other_than(next[s][byte]);
    return next;
}

#if defined(INTACT)
struct broken : K {};

#elif defined(BREAK_OWNED_ENTRY)
// The start state's transition on a class it owns.
struct broken : K {
    static constexpr auto yy_dense_next = next_with(1, byte_with(1, true));
};

#elif defined(BREAK_SKIPPING_ROW)
// A skipping state's transition on a class its default state gives it.
struct broken : K {
    static constexpr auto yy_dense_next =
        next_with(skipping_state(), byte_with(skipping_state(), false));
};

#elif defined(BREAK_LANES)
// The width of a skipping state's first range, in one lane.
struct broken : K {
    static constexpr auto yy_dense_lanes = [] {
        auto lanes = K::yy_dense_lanes;
        ++lanes[0].width[0][7];
        return lanes;
    }();
};

#elif defined(BREAK_FALSE_SKIP)
// An accepting state whose bytes lead elsewhere, marked as skipping runs, with a leave flag.
struct broken : K {
    static constexpr auto yy_dense_skips_runs = [] {
        auto skips = K::yy_dense_skips_runs;
        skips[accepting_state_without_runs()] = true;
        return skips;
    }();
    static constexpr auto yy_dense_leaves = [] {
        auto leaves = K::yy_dense_leaves;
        leaves[accepting_state_without_runs()] = true;
        return leaves;
    }();
};

#elif defined(BREAK_FIRST_ACTION)
// A skipping state's first action.
struct broken : K {
    static constexpr auto yy_dense_first_action = [] {
        auto actions = K::yy_dense_first_action;
        ++actions[skipping_state()];
        return actions;
    }();
};

#elif defined(BREAK_NUL_NEXT)
// A skipping state's transition on the NUL class.
struct broken : K {
    static constexpr auto yy_dense_nul_next = [] {
        auto nul_next = K::yy_dense_nul_next;
        nul_next[skipping_state()] = other_than(nul_next[skipping_state()]);
        return nul_next;
    }();
};

#elif defined(BREAK_STATE_TYPE)
// Two-byte state numbers for a set whose states fit one byte.
struct broken : K {
    static constexpr auto yy_dense_next = [] {
        std::array<std::array<std::uint16_t, 256>, K::yy_dense_next.size()> next{};
        for (std::size_t s = 0; s < next.size(); ++s) {
            for (std::size_t byte = 0; byte < 256; ++byte) {
                next[s][byte] = K::yy_dense_next[s][byte];
            }
        }
        return next;
    }();
};

#else
#error "define INTACT or one of the BREAK_* macros"
#endif

[[maybe_unused]] constexpr const auto &automaton = tablescan::written_automaton_of<broken>;

}  // namespace
