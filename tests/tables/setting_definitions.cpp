// Built twice: with the reference token loop (and so plain writes), and with the fast loop and
// the writes the C library allows. REFERENCE_UNIT says which; the settings of the build as a
// whole are overridden here.
#undef TABLESCAN_REFERENCE_LOOP
#undef TABLESCAN_PORTABLE_OUTPUT
#if REFERENCE_UNIT
#define TABLESCAN_REFERENCE_LOOP 1
#endif

#include "setting_definitions.hpp"

#include "tablescan/token_loop.hpp"

namespace setting_definitions {

#if REFERENCE_UNIT
definitions built_with_reference_loop()
#else
definitions built_with_fast_loop()
#endif
{
    return
    {
#if defined(__GLIBC__) && !REFERENCE_UNIT
        true,
#else
        false,
#endif
            REFERENCE_UNIT != 0, reinterpret_cast<any_function>(&tablescan::write_bytes),
            reinterpret_cast<any_function>(&tablescan::put_text<3>),
            reinterpret_cast<any_function>(&tablescan::put_byte),
            reinterpret_cast<any_function>(&tablescan::echo<tablescan::process_wide>),
            reinterpret_cast<any_function>(&tablescan::input<shared_scanner>),
            reinterpret_cast<any_function>(&tablescan::lex<shared_scanner>),
    };
}

}  // namespace setting_definitions
