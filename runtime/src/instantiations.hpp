// The state accesses for which the runtime library instantiates its operations. Private to the
// runtime.
#ifndef TABLESCAN_INSTANTIATIONS_HPP
#define TABLESCAN_INSTANTIATIONS_HPP

#include "tablescan/state_access.hpp"

// Applies the macro to every state access type.
#define TABLESCAN_FOR_EACH_STATE_ACCESS(apply) apply(tablescan::process_wide)

#endif
