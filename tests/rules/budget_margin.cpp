// The example rule lists built at compile time. The test compiles this file under constexpr
// limits below the compilers' defaults: lists within the compile-time budget must fit with that
// margin, or the budget lets through lists that fail at a limit instead of with its message.
#include <array>
#include <string_view>

#include "example_rules.hpp"
#include "tablescan/rules.hpp"

static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::config_rules>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::json_rules>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::settings_rules>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::toml_rules>>());

// A chain near the edge of the budget of minimising work: one round of Moore's refinement per
// state.
struct chain_of_pairs {
    static constexpr std::array<std::string_view, 1> patterns = {"(ab){45}"};
};
static_assert(tablescan::verify_table_set<tablescan::rule_tables<chain_of_pairs>>());

// UTF-8 lists near the edge of the budget: a negated set and dots, whose UTF-8 forms are the
// largest the budget lets through, and code points scattered over blocks, each its own path.
struct utf8_negated_and_dots {
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 3> patterns = {"[^a]+", "a", "aa."};
};
struct utf8_scattered {
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 2> patterns = {
        "[\\u{800}\\u{1041}\\u{2082}\\u{30C3}\\u{4104}\\u{5145}\\u{6186}\\u{71C7}]+", "a|b|c"};
};
struct utf8_letters {
    static constexpr bool utf8 = true;
    static constexpr std::array<std::string_view, 4> patterns = {"é[à-ÿ]*", "€+", "[a-z]+",
                                                                 "[^a-zà-ÿ€]"};
};
static_assert(tablescan::verify_table_set<tablescan::rule_tables<utf8_negated_and_dots>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<utf8_scattered>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<utf8_letters>>());
