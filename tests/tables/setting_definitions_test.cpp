// Two translation units built with different settings, linked into one program: each keeps the
// definitions of its own setting, where one of them would otherwise stand for both.
#include <gtest/gtest.h>

#include "setting_definitions.hpp"
#include "tablescan/scanner.h"

namespace setting_definitions {
namespace {

TEST(SettingDefinitions, EachUnitKeepsItsOwn)
{
    const definitions reference = built_with_reference_loop();
    const definitions fast = built_with_fast_loop();
    ASSERT_TRUE(reference.reference_loop);
    ASSERT_FALSE(fast.reference_loop);
    EXPECT_NE(reference.input, fast.input);
    EXPECT_NE(reference.lex, fast.lex);
    // The writes differ where the fast unit writes into the stream's buffer.
    const bool writes_differ = reference.into_stream_buffer != fast.into_stream_buffer;
    EXPECT_EQ(reference.write_bytes != fast.write_bytes, writes_differ);
    EXPECT_EQ(reference.put_text != fast.put_text, writes_differ);
    EXPECT_EQ(reference.put_byte != fast.put_byte, writes_differ);
    EXPECT_EQ(reference.echo != fast.echo, writes_differ);
}

}  // namespace
}  // namespace setting_definitions

// The token loops taken by address above need an end-of-input hook; nothing here scans.
extern "C" int yywrap(void)
{
    return 1;
}
