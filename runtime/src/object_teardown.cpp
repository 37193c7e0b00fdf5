// The operations of teardown.cpp instantiated for scanner objects (see instantiations.hpp).
#define YY_OBJECT_INSTANTIATIONS
#include "teardown.cpp"
