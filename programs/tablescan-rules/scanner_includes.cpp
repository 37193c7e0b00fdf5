// What a translation unit with a generated table set sees: the header's own includes and the
// runtime's token loop with everything it includes. The build preprocesses this file to learn
// the macros and the global names that a rule name or a table-set type name would run into.
#include <array>
#include <cstdint>

#include "tablescan/token_loop.hpp"
