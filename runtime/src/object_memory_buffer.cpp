// The operations of memory_buffer.cpp instantiated for scanner objects (see instantiations.hpp).
#define YY_OBJECT_INSTANTIATIONS
#include "memory_buffer.cpp"
