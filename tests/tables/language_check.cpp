// Compiled by the tests with an older C++ standard: the C headers compile in C++ from C++11 on,
// and with the C++20 headers (WITH_TOKEN_LOOP) the compilation stops with the one message that
// names the standard they need, before any error about what C++20 brought.
#include "tablescan/buffer.h"
#include "tablescan/finish_output.h"
#include "tablescan/scanner.h"
#if defined(WITH_TOKEN_LOOP)
#include "tablescan/token_loop.hpp"
#endif

int main()
{
    return yyget_current_buffer() == nullptr ? 0 : 1;
}
