// The generated chain (longest_chain.py) verified as every scanner's tables are when compiled.
#include "chain.hpp"

#include "tablescan/table_set.hpp"

static_assert(tablescan::verify_table_set<chain>());
