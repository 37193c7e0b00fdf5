// Steps of the buffer stack that the memory scans take one at a time, so that a record they
// made is freed again when the stack cannot be made or grown for it. Private to the runtime.
#ifndef TABLESCAN_BUFFER_STACK_STEPS_H
#define TABLESCAN_BUFFER_STACK_STEPS_H

#include "tablescan/buffer.h"

// Makes sure the buffer stack exists, and grows it when the top is its last entry, exactly as
// yyensure_buffer_stack does; false, with nothing changed, when there is no memory for it.
bool yy_try_ensure_buffer_stack();

// yy_switch_to_buffer once the stack has been made sure of: the rest of the switch.
void yy_switch_on_stack(yy_buffer_state *buffer);

// Reports a buffer stack that cannot be made or grown, as yyensure_buffer_stack does.
[[noreturn]] void yy_buffer_stack_out_of_memory();

#endif
