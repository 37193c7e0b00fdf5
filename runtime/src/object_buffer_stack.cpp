// The operations of buffer_stack.cpp instantiated for scanner objects (see instantiations.hpp).
#define YY_OBJECT_INSTANTIATIONS
#include "buffer_stack.cpp"
