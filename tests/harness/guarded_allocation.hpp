// The guarded allocation hooks (guarded_allocation.cpp), for tests that link them in place of the
// runtime's own.
#ifndef TABLESCAN_TESTS_HARNESS_GUARDED_ALLOCATION_HPP
#define TABLESCAN_TESTS_HARNESS_GUARDED_ALLOCATION_HPP

namespace harness {

// Blocks the runtime has allocated through yyalloc and yyrealloc and not given back to yyfree.
extern long live_blocks;

// k > 0: the k-th call of yyalloc or yyrealloc from now on fails, once; 0: none fails.
extern long failing_allocation;

}  // namespace harness

#endif
