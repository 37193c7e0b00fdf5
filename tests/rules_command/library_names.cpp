// Rule names that the headers of a scanner declare as typedefs, functions, a variable or
// namespaces, but not as macros, are accepted, and the header compiles after the runtime's
// headers in the GNU mode, where the most macros are defined.
#include "tablescan/token_loop.hpp"

#include "library_names.hpp"

static_assert(tablescan::table_set<library_names>);
static_assert(library_names::std == 1 && library_names::int32_t == 10);
static_assert(library_names::num_rules == 11);
