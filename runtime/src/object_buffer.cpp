// The operations of buffer.cpp instantiated for scanner objects (see instantiations.hpp).
#define YY_OBJECT_INSTANTIATIONS
#include "buffer.cpp"
