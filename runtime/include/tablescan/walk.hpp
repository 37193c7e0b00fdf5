// The walk of the dense automaton over the current buffer: the per-byte step, the skips over
// runs of an accepting self-loop state, the walk past a full state stack, and the recomputation
// of the state after a refill or at a real NUL.
#ifndef TABLESCAN_WALK_HPP
#define TABLESCAN_WALK_HPP

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dense_automaton.hpp"
#include "end_of_input.hpp"
#include "internal.h"
#include "line_start.hpp"
#include "state_access.hpp"
#include "table_set.hpp"
#include "token_set_up.hpp"

namespace tablescan::detail {

// Recomputes the state and the state stack from yytext_ptr up to yy_c_buf_p, after a refill or
// at a real NUL. A 0 byte in that range is a real NUL and takes the NUL class.
template <table_set T, class St>
int yy_get_previous_state(St st)
{
    const auto &a = automaton<T>();
    int state = resumed_start_state<T>(st);
    int32_t *sp = st.state_buf();
    *sp++ = state;
    for (const char *p = st.text_ptr(); p < st.c_buf_p(); ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        state = byte != 0 ? a.next[static_cast<std::size_t>(state)][byte]
                          : a.nul_next[static_cast<std::size_t>(state)];
        *sp++ = state;
    }
    st.state_ptr() = sp;
    return state;
}

// The transition on the NUL class from state: 0 if it leads into the jam state, else the next
// state, which is pushed.
template <table_set T, class St>
int yy_try_NUL_trans(St st, int state)
{
    const int next = automaton<T>().nul_next[static_cast<std::size_t>(state)];
    if (next == T::jam_state) {
        return 0;
    }
    *st.state_ptr()++ = next;
    return next;
}

#if defined(__SSE2__)
// A byte in all 16 lanes, from constant data: one load, where building it takes several steps.
template <std::uint8_t byte>
inline constexpr std::array<std::uint8_t, 16> lanes_of = {
    byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte};

template <std::uint8_t byte>
[[gnu::always_inline]] inline __m128i every_lane()
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes_of<byte>.data()));
}

// The lanes whose byte lies in low to low + width: byte - low <= width, unsigned, that is
// min(d, width) == d.
[[gnu::always_inline]] inline __m128i bytes_within(__m128i bytes, __m128i low, __m128i width)
{
    const __m128i d = _mm_sub_epi8(bytes, low);
    return _mm_cmpeq_epi8(_mm_min_epu8(d, width), d);
}

// The byte ranges of a state as the block compares test them, each with a bit to set in the
// byte before its test, or 0.
struct folded_ranges {
    int count = 0;
    std::array<std::uint8_t, 4> low{};
    std::array<std::uint8_t, 4> width{};
    std::array<std::uint8_t, 4> fold{};
};

// Byte ranges as the block compares test them. Two ranges of which the second is the first with
// one bit m more set in every byte (A-Z and a-z) are tested as one, on byte | m: a byte with m
// set is tested as itself, one without it as byte + m, which lies in the second range exactly
// when the byte lies in the first. Three or four ranges are tested apart (see the performance
// notes).
consteval folded_ranges folded_ranges_of(int count, std::array<std::uint8_t, 4> low,
                                         std::array<std::uint8_t, 4> width)
{
    folded_ranges folded{count, low, width, {}};
    if (count == 2) {
        const unsigned first = low[0];
        const unsigned high = first + width[0];
        const unsigned m = static_cast<unsigned>(low[1]) - first;
        // m one bit, clear in low, and the bits from m up the same in low and high: m is clear
        // in every byte of the first range and set in every byte of the second.
        if (low[1] > first && (m & (m - 1)) == 0 && width[1] == width[0] && (first & m) == 0 &&
            (first & ~(m - 1)) == (high & ~(m - 1))) {
            folded = {1, {low[1]}, {width[1]}, {static_cast<std::uint8_t>(m)}};
        }
    }
    return folded;
}

// The byte ranges of state S of a set expanded when compiled, as the block compares test them.
template <table_set T, std::size_t S>
consteval folded_ranges fold_ranges()
{
    constexpr auto ranges = automaton_of<T>.run_bytes[S];
    return folded_ranges_of(ranges.count, ranges.low, ranges.width);
}

// The byte ranges of entry L of the lanes of a set that carries its automaton written out, as
// the block compares test them: the ranges up to the first copy of the first, which the unused
// ones are (the ranges of a state are apart, so no other range equals the first).
template <carries_dense_automaton T, std::size_t L>
consteval folded_ranges fold_written_lanes()
{
    const auto &lanes = T::yy_dense.lanes[L];
    std::array<std::uint8_t, 4> low{};
    std::array<std::uint8_t, 4> width{};
    int count = 0;
    for (std::size_t r = 0; r < 4; ++r) {
        if (r > 0 && lanes.low[r][0] == lanes.low[0][0] && lanes.width[r][0] == lanes.width[0][0]) {
            break;
        }
        low[r] = lanes.low[r][0];
        width[r] = lanes.width[r][0];
        ++count;
    }
    return folded_ranges_of(count, low, width);
}

// The lanes whose byte, with the bit fold set, lies in low to low + width. byte - low <= width
// unsigned is (byte - low) ^ 0x80 <= width ^ 0x80 signed, and (byte - low) ^ 0x80 is
// byte + (0x80 - low); width is below 255, since no state keeps the byte 0, so the test is an
// addition and one signed compare with width - 127.
template <std::uint8_t low, std::uint8_t width, std::uint8_t fold>
[[gnu::always_inline]] inline __m128i bytes_within_constants(__m128i bytes)
{
    static_assert(width < 255);
    if constexpr (fold != 0) {
        bytes = _mm_or_si128(bytes, every_lane<fold>());
    }
    const __m128i shifted =
        _mm_add_epi8(bytes, every_lane<static_cast<std::uint8_t>(0x80 - low)>());
    return _mm_cmpgt_epi8(every_lane<static_cast<std::uint8_t>(width - 127)>(), shifted);
}

// The lanes whose byte lies in any of the folded ranges R, the indices of the ranges. Their
// number and bounds are known when compiled, so each test is two loads of constant data and two
// operations, a folded one a load and an operation more.
template <folded_ranges ranges, std::size_t... R>
[[gnu::always_inline]] inline __m128i lanes_within([[maybe_unused]] __m128i bytes,
                                                   std::index_sequence<R...>)
{
    __m128i keeps = _mm_setzero_si128();
    ((keeps = _mm_or_si128(
          keeps, bytes_within_constants<ranges.low[R], ranges.width[R], ranges.fold[R]>(bytes))),
     ...);
    return keeps;
}

// The lanes whose byte keeps state S: those in any of its byte ranges, R the indices of its
// folded ranges.
template <table_set T, std::size_t S, std::size_t... R>
[[gnu::always_inline]] inline __m128i kept_lanes(__m128i bytes, std::index_sequence<R...> r)
{
    return lanes_within<fold_ranges<T, S>()>(bytes, r);
}
#endif

// The first byte at or after p that does not keep state S. The run never passes the sentinel,
// since the byte 0 leads from every ordinary state to the end-of-buffer state; block loads are
// made only where all 16 bytes lie before end, the end of the valid bytes and the sentinel.
// Most runs are short (the rest of a short word), so the byte at p is looked at before any
// block is loaded, unless look_first is false.
template <table_set T, std::size_t S, bool look_first>
inline const unsigned char *skip_run_of(const unsigned char *p,
                                        [[maybe_unused]] const unsigned char *end)
{
    constexpr const auto &a = automaton_of<T>;
    if (look_first && a.next[S][*p] != S) {
        return p;
    }
#if defined(__SSE2__)
    constexpr folded_ranges ranges = fold_ranges<T, S>();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i keeps = kept_lanes<T, S>(
            bytes, std::make_index_sequence<static_cast<std::size_t>(ranges.count)>{});
        const auto leaving = ~static_cast<unsigned>(_mm_movemask_epi8(keeps)) & 0xFFFFu;
        if (leaving != 0) {
            return p + __builtin_ctz(leaving);
        }
        p += 16;
    }
#endif
    while (a.next[S][*p] == S) {
        ++p;
    }
    return p;
}

// skip_run_of for the state s, with that state's byte ranges known when it is compiled.
template <table_set T, bool look_first = true, std::size_t... S>
[[gnu::always_inline]] inline const unsigned char *
skip_run(std::size_t s, const unsigned char *p, const unsigned char *end, std::index_sequence<S...>)
{
    constexpr const auto &a = automaton_of<T>;
    const unsigned char *run_end = p;
    (void)((a.skips_runs[S] && s == S &&
            ((run_end = skip_run_of<T, S, look_first>(p, end)), true)) ||
           ...);
    return run_end;
}

// The end of the valid bytes and sentinel that a skip's blocks stop before, for a skip at p: end
// itself, or what end finds, where it is the current buffer's, found only in a skip that loads
// blocks (26).
template <class End>
[[gnu::always_inline]] inline const unsigned char *
block_end(const End &end, [[maybe_unused]] const unsigned char *p)
{
    if constexpr (std::is_convertible_v<End, const char *>) {
        return reinterpret_cast<const unsigned char *>(static_cast<const char *>(end));
    } else {
        return reinterpret_cast<const unsigned char *>(end(reinterpret_cast<const char *>(p)));
    }
}

// skip_run_of for a set without a walk table, from the byte ranges of the automaton filled at
// the first scan, past the bytes that skip_filled_run has looked at: the same run end, by the
// same block loads, four ranges a block. end_source: the end of the valid bytes and sentinel,
// or what finds it (block_end), out of line so that it is found only here.
template <table_set T, class End>
[[gnu::noinline]] const unsigned char *skip_long_run(std::size_t s, const unsigned char *p,
                                                     [[maybe_unused]] End end_source)
{
    [[maybe_unused]] const unsigned char *const end = block_end(end_source, p);
    const auto &a = automaton<T>();
    const auto *const row = a.next[s].data();
#if defined(__SSE2__)
    const auto &lanes = a.lanes[s];
    const auto operand = [](const std::array<std::uint8_t, 16> &bytes) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(bytes.data()));
    };
    const __m128i low0 = operand(lanes.low[0]), width0 = operand(lanes.width[0]);
    const __m128i low1 = operand(lanes.low[1]), width1 = operand(lanes.width[1]);
    const __m128i low2 = operand(lanes.low[2]), width2 = operand(lanes.width[2]);
    const __m128i low3 = operand(lanes.low[3]), width3 = operand(lanes.width[3]);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i keeps = _mm_or_si128(
            _mm_or_si128(bytes_within(bytes, low0, width0), bytes_within(bytes, low1, width1)),
            _mm_or_si128(bytes_within(bytes, low2, width2), bytes_within(bytes, low3, width3)));
        const auto leaving = ~static_cast<unsigned>(_mm_movemask_epi8(keeps)) & 0xFFFFu;
        if (leaving != 0) {
            return p + __builtin_ctz(leaving);
        }
        p += 16;
    }
#endif
    while (row[*p] == s) {
        ++p;
    }
    return p;
}

#if defined(__SSE2__)
// skip_long_run for a set that carries its automaton written out, for the skipping state s whose
// entry of the lanes is L: the same run end, by the same block loads, with the state's ranges
// known when compiled, so that a block tests each range with an addition and one compare (16),
// and no operand is loaded from the lanes (32).
template <carries_dense_automaton T, std::size_t L, class End>
[[gnu::noinline]] const unsigned char *skip_written_run(std::size_t s, const unsigned char *p,
                                                        End end_source)
{
    const unsigned char *const end = block_end(end_source, p);
    constexpr folded_ranges ranges = fold_written_lanes<T, L>();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i keeps = lanes_within<ranges>(
            bytes, std::make_index_sequence<static_cast<std::size_t>(ranges.count)>{});
        const auto leaving = ~static_cast<unsigned>(_mm_movemask_epi8(keeps)) & 0xFFFFu;
        if (leaving != 0) {
            return p + __builtin_ctz(leaving);
        }
        p += 16;
    }
    const auto *const row = automaton<T>().next[s].data();
    while (row[*p] == s) {
        ++p;
    }
    return p;
}

// skip_written_run for each entry of the lanes, by entry.
template <carries_dense_automaton T, class End>
inline constexpr auto written_run_skips = []<std::size_t... L>(std::index_sequence<L...>)
{
    return std::array{&skip_written_run<T, L, End>...};
}
(std::make_index_sequence<T::yy_dense.lanes.size()>{});
#endif

// The first byte at or after p that does not keep state s, a skipping state of a set without a
// walk table. Most runs are short (the rest of a word, a blank or two), so a few bytes are
// looked at one by one before the blocks, which a set that carries its automaton written out
// tests by its state's own ranges (skip_written_run). end: the end of the valid bytes and
// sentinel, or what finds it (block_end).
template <table_set T, class End>
[[gnu::always_inline]] inline const unsigned char *
skip_filled_run(std::size_t s, const unsigned char *p, const End &end)
{
    const auto *const row = automaton<T>().next[s].data();
    for (int i = 0; i < 8; ++i) {
        if (row[*p] != s) {
            return p;
        }
        ++p;
    }
#if defined(__SSE2__)
    if constexpr (carries_dense_automaton<T>) {
        return written_run_skips<T, End>[yy_written_automaton<T>.lane_of[s]](s, p, end);
    }
#endif
    return skip_long_run<T>(s, p, end);
}

// Goes on with a walk that has filled the state stack, from state at p, whose entry is the top
// of the stack, without pushing. A state entered here that accepts a rule would make a token of
// more than the stack's length, far over YYLMAX, so the walk ends the process as setting up that
// token would; otherwise the fall-back starts from the top of the stack at p, exactly as if the
// stack had been longer. A 0 byte that would lead into the end-of-buffer state is decided here,
// as the end-of-buffer action would after a longer stack (zero_byte_past_stack): a real NUL is
// crossed with the NUL class, and the end of the input ends the walk. Returns the walk position
// for the fall-back.
template <table_set T, class St>
[[gnu::noinline]] const unsigned char *walk_past_stack(St st, std::size_t state,
                                                       const unsigned char *p)
{
    const auto &a = automaton<T>();
    const unsigned char *const top = p;
    bool accepted_beyond = false;
    do {
        std::size_t next = a.next[state][*p];
        if (*p == 0 && a.first_action[next] == T::num_rules + 1) {
            if (accepted_beyond || zero_byte_past_stack(st, reinterpret_cast<const char *>(p)) ==
                                       zero_past_stack::end_of_input) {
                break;
            }
            next = a.nul_next[state];
        }
        ++p;
        state = next;
        accepted_beyond = accepted_beyond || a.first_action[state] != 0;
    } while (!a.stops[state]);
    if (accepted_beyond) {
        st.fail(token_too_large);
    }
    return top;
}

// Walks from state over the bytes at cp until a state that carries the jam base, pushing every
// state entered; over a run that an accepting state keeps, the state is pushed once. The state
// stack holds YY_STATE_STACK_ENTRIES entries and is never written past (walk_past_stack).
// known_to_fit: the caller has established that the stack has room for every byte up to the
// second sentinel byte, so the walk needs no test of its own.
// end: the end of the current buffer's valid bytes and sentinel.
template <table_set T, bool known_to_fit, class St>
[[gnu::always_inline]] inline void walk(St st, int state, char *&cp, int32_t *&sp, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(cp);
    int32_t *q = sp;
    [[maybe_unused]] int32_t *const stack_end = st.state_buf() + st.state_stack_entries();
    // Room for a state for each byte up to the second sentinel byte.
    assert(!known_to_fit || (sp - st.state_buf()) + (end - cp) <= st.state_stack_entries());
    if constexpr (dense_automaton<T>::has_walk_table) {
        constexpr const auto &a = automaton_of<T>;
        const auto *table = reinterpret_cast<const unsigned char *>(a.walk_table.data());
        std::uint32_t entry = walk_entry::row_of(static_cast<std::size_t>(state));
        for (;;) {
            do {
                if constexpr (!known_to_fit) {
                    if (q == stack_end) [[unlikely]] {
                        cp = const_cast<char *>(reinterpret_cast<const char *>(
                            walk_past_stack<T>(st, walk_entry::state_of(entry), p)));
                        sp = q;
                        return;
                    }
                }
                entry =
                    *reinterpret_cast<const std::uint16_t *>(table + 2 * std::size_t{*p++} + entry);
                *q++ = static_cast<int32_t>(walk_entry::state_of(entry));
            } while (!walk_entry::leaves(entry));
            const std::size_t s = walk_entry::state_of(entry);
            if (!a.skips_runs[s]) {
                break;
            }
            p = skip_run<T>(s, p, reinterpret_cast<const unsigned char *>(end),
                            std::make_index_sequence<a.states>{});
            entry = walk_entry::row_of(s);
        }
    } else {
        const auto &a = automaton<T>();
        auto current = static_cast<std::size_t>(state);
        do {
            if constexpr (!known_to_fit) {
                if (q == stack_end) [[unlikely]] {
                    cp = const_cast<char *>(
                        reinterpret_cast<const char *>(walk_past_stack<T>(st, current, p)));
                    sp = q;
                    return;
                }
            }
            current = a.next[current][*p++];
            *q++ = static_cast<int32_t>(current);
            if (a.leaves[current]) [[unlikely]] {
                if (!a.skips_runs[current]) {
                    break;
                }
                p = skip_filled_run<T>(current, p, end);
            }
        } while (true);
    }
    cp = reinterpret_cast<char *>(const_cast<unsigned char *>(p));
    sp = q;
}

// Sets without a walk table, in a scanner whose token text has a fixed limit or whose state
// stack holds its whole buffer, walk a rule's match without the state stack (design comment in
// token_loop.hpp, 18).
template <table_set T, class St>
inline constexpr bool walks_without_stack =
    !dense_automaton<T>::has_walk_table && (St::fixed_limits || St::stack_holds_buffer);

// A match found by walk_without_stack: the accepting state and its first action, or 0 for both.
struct match_without_stack {
    std::size_t state;
    int action;
};

// The walk and fall-back of a match without the state stack, from state first at cp, the byte
// after the token's first: walks until a state that carries the jam base, keeping only the state
// before the current one, and skips runs as walk does. The fall-back ends on the state that
// stops if it accepts, else on the state before it, one byte back, if that one accepts; then
// returns the accepting state and its action, and cp is the end of the match. Returns 0 when
// neither accepts: only the stack knows how far back the fall-back goes, and the caller walks
// again with it. end: the end of the valid bytes and sentinel, or what finds it, called only
// where a skip loads blocks (26).
template <table_set T, class End>
[[gnu::always_inline]] inline match_without_stack walk_without_stack(std::size_t first, char *&cp,
                                                                     const End &end)
{
    const auto &a = automaton<T>();
    const auto *p = reinterpret_cast<const unsigned char *>(cp);
    // Two bytes a round, each state in a variable of its own, so that keeping the state before
    // the current one copies nothing from one byte to the next (31).
    std::size_t even = first;
    std::size_t odd;
    std::size_t before;
    std::size_t current;
    for (;;) {
        odd = a.next[even][*p++];
        if (a.leaves[odd]) [[unlikely]] {
            if (!a.skips_runs[odd]) {
                before = even;
                current = odd;
                break;
            }
            p = skip_filled_run<T>(odd, p, end);
        }
        even = a.next[odd][*p++];
        if (a.leaves[even]) [[unlikely]] {
            if (!a.skips_runs[even]) {
                before = odd;
                current = even;
                break;
            }
            p = skip_filled_run<T>(even, p, end);
        }
    }
    // Most walks stop on a state that accepts nothing (the byte after the token), so the fall-back
    // to the state before it is the path laid out first (31).
    if (const int action = a.first_action[current]; action != 0) [[unlikely]] {
        cp = reinterpret_cast<char *>(const_cast<unsigned char *>(p));
        return {current, action};
    }
    if (const int action = a.first_action[before]; action != 0) [[likely]] {
        cp = reinterpret_cast<char *>(const_cast<unsigned char *>(p - 1));
        return {before, action};
    }
    return {0, 0};
}

}  // namespace tablescan::detail

#endif
