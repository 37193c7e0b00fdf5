// Pushing bytes back in front of the scan position, for rule actions.
#include "instantiations.hpp"
#include "tablescan/buffer_operations.hpp"
#include "tablescan/internal.h"

namespace tablescan::detail {

namespace {

constexpr const char *push_back_overflow = "scanner push-back overflow";

}  // namespace

// When the scan position has reached index 0 or 1, the valid bytes and the sentinel move to the
// end of the array to make room; the push-back can use no more than that free space.
template <class St>
void unput(St st, int32_t c, char *token_start)
{
    if (st.c_buf_p() == nullptr || st.state_buf() == nullptr) {
        st.enter_scanner();
        token_start = st.text_ptr();
    }
    char *cp = st.c_buf_p();
    *cp = st.hold_char();
    yy_buffer_state *const buffer = st.current_buffer();
    char *const chars = buffer->chars;
    if (cp < chars + 2) {
        char *destination = chars + buffer->capacity + 2;
        char *source = chars + st.n_chars() + 2;
        while (source > chars) {
            *--destination = *--source;
        }
        const auto distance = destination - source;
        cp += distance;
        token_start += distance;
        st.n_chars() = buffer->length = static_cast<int32_t>(buffer->capacity);
        if (cp < chars + 2) {
            st.fail(push_back_overflow);
        }
    }
    *--cp = static_cast<char>(c);
    if (c == '\n') {
        --st.lineno();
    }
    st.text_ptr() = token_start;
    st.hold_char() = *cp;
    st.c_buf_p() = cp;
}

#define TABLESCAN_INSTANTIATE(St) template void unput(St, int32_t, char *);
TABLESCAN_FOR_EACH_STATE_ACCESS(TABLESCAN_INSTANTIATE)
#undef TABLESCAN_INSTANTIATE

}  // namespace tablescan::detail

#ifndef YY_OBJECT_INSTANTIATIONS

extern "C" void yyunput(int32_t c, char *token_start)
{
    tablescan::detail::unput(tablescan::process_wide{}, c, token_start);
}

#endif
