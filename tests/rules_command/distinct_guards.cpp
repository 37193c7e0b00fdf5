// Generated headers for type names that differ only in :: against _, or only in case, all
// define their types when included together: no two share an include guard.
#include "json_qualified.hpp"
#include "json_tokens.hpp"
#include "tokens_lower.hpp"
#include "tokens_upper.hpp"

#include "tablescan/table_set.hpp"

static_assert(tablescan::table_set<json_tokens>);
static_assert(tablescan::table_set<json::tokens>);
static_assert(tablescan::table_set<Tokens>);
static_assert(tablescan::table_set<tokens>);
