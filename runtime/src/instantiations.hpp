// The state access for which a runtime source file instantiates its operations. Private to the
// runtime. Each file of operations is compiled twice: as itself, for the process-wide scanner
// with the yy C functions, and through its object_ wrapper, which defines
// YY_OBJECT_INSTANTIATIONS, for scanner objects. Kept apart, a program of the process-wide
// interface (a C program among them) links no object code, and with it no C++ library.
#ifndef TABLESCAN_INSTANTIATIONS_HPP
#define TABLESCAN_INSTANTIATIONS_HPP

#ifdef YY_OBJECT_INSTANTIATIONS
#include "tablescan/object_state.hpp"
#define TABLESCAN_FOR_EACH_STATE_ACCESS(apply) apply(tablescan::detail::object_access)
#else
#include "tablescan/state_access.hpp"
#define TABLESCAN_FOR_EACH_STATE_ACCESS(apply) apply(tablescan::process_wide)
#endif

#endif
