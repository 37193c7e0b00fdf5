// The definitions that the build settings change, as two translation units built with different
// settings see them: each reports the addresses of its own, and how it was built.
#ifndef TABLESCAN_TESTS_SETTING_DEFINITIONS_HPP
#define TABLESCAN_TESTS_SETTING_DEFINITIONS_HPP

#include <optional>

#include "tablescan/scanner_definition.hpp"
#include "wordtally/wordtally_tables.hpp"

namespace setting_definitions {

// One scanner type for both units; its actions write nothing, so that only the definitions
// looked at here depend on the settings.
struct shared_scanner {
    using tables = wordtally::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
    static std::optional<int> action(int rule) { return rule; }
};

using any_function = void (*)();

struct definitions {
    bool into_stream_buffer;  // writes go into a glibc stream's buffer
    bool reference_loop;      // built with the reference token loop
    any_function write_bytes, put_text, put_byte, echo, input, lex;
};

definitions built_with_reference_loop();
definitions built_with_fast_loop();

}  // namespace setting_definitions

#endif
