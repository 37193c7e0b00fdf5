// What a scanner is: a table set, a runtime variant, and the actions of its rules.
//
//   struct my_scanner {
//       using tables = ...;                                  a table set (table_set.hpp)
//       static constexpr tablescan::runtime_variant variant = ...;
//       static constexpr auto rules = tablescan::rule_actions(  one declaration per rule,
//           [] { ... },                         from 1: an action, which may take the rule
//           tablescan::echo_token);             number and may return a value
//   };
//
// An action runs with yytext, yyleng and yylineno set for its match. One that returns nothing,
// or std::nullopt, lets the token loop go on with the next token; a value ends yylex with it.
// tablescan::echo_token declares an action that is exactly an echo of the token: the token loop
// may then write a run of one-byte tokens of such rules with one write, since nothing between
// them could tell the difference. tablescan::leaves_scan_state(action) declares an action that
// neither moves the scan position nor pushes back, reads or keeps bytes, switches buffers or
// changes the start state (one that only counts, say): after a word of its rule the token loop
// goes on without reading the scan state again. Builds without NDEBUG check the declaration.
// tablescan::reads_only_length(action) declares such an action that, of its token and the scanner,
// reads yyleng alone, returns nothing, and writes no variable of the scanner: its rule's tokens
// may then leave the rest of their set-up (yytext, yytext_ptr, the held byte, the scan position)
// undone until something could read it.
//
// A scanner whose rules share one action may declare instead
//
//   static std::optional<int> action(int rule);
//
// for rules 1 to num_rules; no rule then counts as an echo.
//
// Either kind may declare
//
//   static constexpr bool reads_token_in_place = true;
//
// for actions that read their token only where it lies, yyleng bytes at yytext_ptr, and never
// yytext, nor call a service that reads it (ECHO, yymore), nor have a fatal-error handler read it,
// and that neither take nor push back bytes (input, unput) nor switch or delete buffers; giving
// back bytes of the token is allowed. The token loop may then leave the copy of each token into
// yytext, and the 0 after it in the buffer, undone, and makes both, from yytext_ptr and yyleng,
// only when yylex returns a value, so that code after yylex sees yytext as always. Code after
// yylex may keep the text for the next token (yy_keep_text): that call of yylex takes the plain
// loop. A scanner that declares it has no echo_token
// rules. An action that breaks the declaration finds in yytext an earlier token's text,
// terminated within the array, and the copy at the return reads only the current buffer: a wrong
// text, never a read or a write out of bounds.
#ifndef TABLESCAN_SCANNER_DEFINITION_HPP
#define TABLESCAN_SCANNER_DEFINITION_HPP

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "output.hpp"
#include "scanner.h"
#include "state_access.hpp"
#include "table_set.hpp"

namespace tablescan {

// The two points in which the runtimes of different programs differ, fixed when one is built.
struct runtime_variant {
    bool retry_interrupted_reads;  // a read interrupted before any byte arrived is made again
    int input_end;                 // what input() returns at the end of input
};

inline constexpr runtime_variant interruption_is_fatal{false, -1};
inline constexpr runtime_variant interruption_is_retried{true, 0};

// The declaration of a rule whose action is exactly an echo of its token.
struct echo_token_action {};
inline constexpr echo_token_action echo_token{};

// The declaration of an action that leaves the scan state as the token's set-up stored it.
template <class F>
struct scan_state_left_alone {
    F action;
};

template <class F>
constexpr scan_state_left_alone<F> leaves_scan_state(F action)
{
    return {action};
}

// The declaration of an action that leaves the scan state alone and reads nothing of its token
// but its length.
template <class F>
struct length_only_action {
    F action;
};

template <class F>
constexpr length_only_action<F> reads_only_length(F action)
{
    return {action};
}

namespace detail {

template <class T>
struct is_length_only : std::false_type {
};
template <class F>
struct is_length_only<length_only_action<F>> : std::true_type {
};

template <class T>
struct is_left_alone : is_length_only<T> {
};
template <class F>
struct is_left_alone<scan_state_left_alone<F>> : std::true_type {
};

}  // namespace detail

// The actions of rules 1 to sizeof...(A), in order.
template <class... A>
struct rule_set {
    std::tuple<A...> actions;

    static constexpr int count = static_cast<int>(sizeof...(A));

    // Whether the rule's action is declared with leaves_scan_state.
    static constexpr bool leaves_scan_state(int rule)
    {
        constexpr bool left_alone[] = {false, detail::is_left_alone<A>::value...};
        return rule >= 1 && rule <= count && left_alone[rule];
    }

    // Whether the rule's action is declared with reads_only_length.
    static constexpr bool reads_only_length(int rule)
    {
        constexpr bool length_only[] = {false, detail::is_length_only<A>::value...};
        return rule >= 1 && rule <= count && length_only[rule];
    }

    // Whether the rule's action is declared as echo_token.
    static constexpr bool echoes(int rule)
    {
        constexpr bool is_echo[] = {false, std::is_same_v<A, echo_token_action>...};
        return rule >= 1 && rule <= count && is_echo[rule];
    }
};

template <class... A>
constexpr rule_set<A...> rule_actions(A... actions)
{
    return {{actions...}};
}

namespace detail {

inline constexpr const char *no_action_found = "fatal scanner internal error--no action found";

template <class T>
struct is_rule_set : std::false_type {
};
template <class... A>
struct is_rule_set<rule_set<A...>> : std::true_type {
};

// clang-format off
template <class S>
concept declares_rules = is_rule_set<std::remove_cvref_t<decltype(S::rules)>>::value;

template <class S>
concept has_one_action = requires(int rule) {
    { S::action(rule) } -> std::same_as<std::optional<int>>;
};
// clang-format on

// Runs one declared action.
template <class A, class St = process_wide>
[[gnu::always_inline]] inline std::optional<int> run_declared(const A &action, int rule,
                                                              St st = St{})
{
    if constexpr (std::is_same_v<A, echo_token_action>) {
        echo(st);
        return std::nullopt;
    } else if constexpr (is_left_alone<A>::value) {
        return run_declared(action.action, rule, st);
    } else {
        // An object's action may take its context (scanner_object.hpp), and the rule number.
        const auto call = [&] {
            if constexpr (requires { st.context(); }) {
                auto context = st.context();
                if constexpr (std::is_invocable_v<const A &, decltype(context) &, int>) {
                    return action(context, rule);
                } else if constexpr (std::is_invocable_v<const A &, decltype(context) &>) {
                    return action(context);
                } else if constexpr (std::is_invocable_v<const A &, int>) {
                    return action(rule);
                } else {
                    return action();
                }
            } else if constexpr (std::is_invocable_v<const A &, int>) {
                return action(rule);
            } else {
                return action();
            }
        };
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return std::nullopt;
        } else {
            return std::optional<int>(call());
        }
    }
}

// Runs the action declared for rule. The token loops dispatch rules 1 to num_rules only, and
// rules_match_tables, asserted by both, makes that the number declared: one of them is found.
template <class Set, class St, std::size_t... I>
[[gnu::always_inline]] inline std::optional<int> run_rule(const Set &set, St st, int rule,
                                                          std::index_sequence<I...>)
{
    std::optional<int> result;
    (void)((rule == static_cast<int>(I) + 1 &&
            ((result = run_declared(std::get<I>(set.actions), rule, st)), true)) ||
           ...);
    return result;
}

}  // namespace detail

// clang-format off
template <class S>
concept scanner_definition = table_set<typename S::tables> &&
    (detail::declares_rules<S> || detail::has_one_action<S>) && requires {
    { S::variant } -> std::convertible_to<runtime_variant>;
};
// clang-format on

namespace detail {

// Runs the action of rule 1 to num_rules.
template <scanner_definition S, class St>
[[gnu::always_inline]] inline std::optional<int> dispatch(St st, int rule)
{
    if constexpr (declares_rules<S>) {
        return run_rule(S::rules, st, rule, std::make_index_sequence<S::rules.count>{});
    } else {
        return S::action(rule);
    }
}

// Runs the action of rule 1 to num_rules into result; returns true when that action is declared
// as echo_token, so that the token loop knows it changed nothing but the output.
template <class Set, class St, std::size_t... I>
[[gnu::always_inline]] inline bool run_rule_telling_echo(const Set &set, St st, int rule,
                                                         std::optional<int> &result,
                                                         std::index_sequence<I...>)
{
    bool echoed = false;
    (void)((rule == static_cast<int>(I) + 1 &&
            ((result = run_declared(std::get<I>(set.actions), rule, st)),
             (echoed = std::is_same_v<std::remove_cvref_t<decltype(std::get<I>(set.actions))>,
                                      echo_token_action>),
             true)) ||
           ...);
    return echoed;
}

template <scanner_definition S, class St>
[[gnu::always_inline]] inline bool dispatch_telling_echo(St st, int rule,
                                                         std::optional<int> &result)
{
    if constexpr (declares_rules<S>) {
        return run_rule_telling_echo(S::rules, st, rule, result,
                                     std::make_index_sequence<S::rules.count>{});
    } else {
        result = S::action(rule);
        return false;
    }
}

// Whether the rule's action is declared to be exactly an echo.
template <scanner_definition S>
constexpr bool echoes(int rule)
{
    if constexpr (declares_rules<S>) {
        return S::rules.echoes(rule);
    } else {
        return false;
    }
}

// Whether the rule's action is declared to leave the scan state alone.
template <scanner_definition S>
constexpr bool leaves_scan_alone(int rule)
{
    if constexpr (declares_rules<S>) {
        return S::rules.leaves_scan_state(rule);
    } else {
        return false;
    }
}

// Whether the rule's action is declared to read nothing of its token but its length.
template <scanner_definition S>
constexpr bool reads_only_length(int rule)
{
    if constexpr (declares_rules<S>) {
        return S::rules.reads_only_length(rule);
    } else {
        return false;
    }
}

// Whether the scanner declares that its actions read their token only in place.
template <scanner_definition S>
constexpr bool reads_token_in_place()
{
    if constexpr (requires { S::reads_token_in_place; }) {
        return S::reads_token_in_place;
    } else {
        return false;
    }
}

template <scanner_definition S>
inline constexpr bool declares_echo_rules = [] {
    for (int rule = 1; rule <= S::tables::num_rules; ++rule) {
        if (echoes<S>(rule)) {
            return true;
        }
    }
    return false;
}();

// A scanner with one action may still carry an echoes(rule) function from before rules were
// declared one by one. Nothing reads it, so its rules would quietly lose their echo runs: the
// instantiation of the token loop warns.
// clang-format off
template <class S>
concept has_echoes_function = requires(int rule) {
    { S::echoes(rule) } -> std::convertible_to<bool>;
};
// clang-format on

// A template, so that only a use for such a scanner warns.
template <class S>
[[deprecated("echoes(rule) is not read: declare the rules with tablescan::rule_actions, an "
             "echo-only rule as tablescan::echo_token")]] constexpr bool
ignored_echoes_function()
{
    return true;
}

template <scanner_definition S>
constexpr bool warn_of_ignored_echoes()
{
    if constexpr (has_one_action<S> && has_echoes_function<S>) {
        return ignored_echoes_function<S>();
    } else {
        return true;
    }
}

template <scanner_definition S>
constexpr bool rules_match_tables()
{
    if constexpr (declares_rules<S>) {
        return S::rules.count == S::tables::num_rules;
    } else {
        return true;
    }
}

}  // namespace detail

}  // namespace tablescan

#endif
