// Teardown: frees what the runtime allocated and resets it to its state at process start.
#include "tablescan/internal.h"

namespace {

int yy_init_globals()
{
    yylineno = 1;
    yy_buffer_stack = nullptr;
    yy_buffer_stack_top = 0;
    yy_buffer_stack_max = 0;
    yy_c_buf_p = nullptr;
    yy_init = 0;
    yy_start = 0;
    yy_state_buf = nullptr;
    yy_state_ptr = nullptr;
    yy_lp = 0;
    yyin = nullptr;
    yyout = nullptr;
    // Text kept by the last scan's actions belongs to that scan: the next one starts with none.
    yy_more_offset = 0;
    return 0;
}

}  // namespace

// Pops every record on the buffer stack, top first. An entry emptied by deleting a covered
// record does not end the teardown: the records below it are freed as well.
extern "C" int yylex_destroy(void)
{
    while (yy_buffer_stack != nullptr) {
        if (yy_current_buffer() != nullptr) {
            yypop_buffer_state();
        } else if (yy_buffer_stack_top > 0) {
            --yy_buffer_stack_top;
        } else {
            break;
        }
    }
    yyfree(yy_buffer_stack);
    yy_buffer_stack = nullptr;
    yyfree(yy_state_buf);
    yy_state_buf = nullptr;
    return yy_init_globals();
}
