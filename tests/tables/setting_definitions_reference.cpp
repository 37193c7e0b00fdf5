// setting_definitions.cpp as the unit built with the reference token loop.
#include "setting_definitions.cpp"
