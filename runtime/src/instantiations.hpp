// The state accesses for which the runtime library instantiates its operations. Private to the
// runtime.
#ifndef TABLESCAN_INSTANTIATIONS_HPP
#define TABLESCAN_INSTANTIATIONS_HPP

#include "tablescan/object_state.hpp"
#include "tablescan/state_access.hpp"

// Applies the macro to every state access type.
#define TABLESCAN_FOR_EACH_STATE_ACCESS(apply)                                                 \
    apply(tablescan::process_wide) apply(tablescan::detail::object_access)

#endif
