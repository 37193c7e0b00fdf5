// A generated header compiles with nothing included before it, and gives a table set.
#include "c_tokens.hpp"

#include "tablescan/table_set.hpp"

static_assert(tablescan::table_set<c_tokens>);
static_assert(c_tokens::yy_rule_name.size() == c_tokens::num_rules + 1);
