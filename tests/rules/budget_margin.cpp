// The example rule lists built at compile time. The test compiles this file under constexpr
// limits below the compilers' defaults: lists within the compile-time budget must fit with that
// margin, or the budget lets through lists that fail at a limit instead of with its message.
#include "example_rules.hpp"
#include "tablescan/rules.hpp"

static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::config_rules>>());
static_assert(tablescan::verify_table_set<tablescan::rule_tables<rules_test::json_rules>>());
