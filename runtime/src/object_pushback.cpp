// The operations of pushback.cpp instantiated for scanner objects (see instantiations.hpp).
#define YY_OBJECT_INSTANTIATIONS
#include "pushback.cpp"
