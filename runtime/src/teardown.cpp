// Teardown: frees what the runtime allocated and resets it to its state at process start.
#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

// Pops every record on the buffer stack, top first. An entry emptied by deleting a covered
// record does not end the teardown: the records below it are freed as well.
template <class St>
void free_scanner(St st)
{
    while (st.buffer_stack() != nullptr) {
        if (st.current_buffer() != nullptr) {
            pop_buffer_state(st);
        } else if (st.buffer_stack_top() > 0) {
            --st.buffer_stack_top();
        } else {
            break;
        }
    }
    yyfree(st.buffer_stack());
    st.buffer_stack() = nullptr;
    yyfree(st.state_buf());
    st.state_buf() = nullptr;
}

#define TABLESCAN_INSTANTIATE(St) template void free_scanner(St);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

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
    yy_condition_stack = nullptr;
    yy_condition_stack_depth = 0;
    yy_condition_stack_max = 0;
    return 0;
}

}  // namespace

extern "C" int yylex_destroy(void)
{
    tablescan::detail::free_scanner(tablescan::process_wide{});
    yyfree(yy_condition_stack);
    return yy_init_globals();
}
