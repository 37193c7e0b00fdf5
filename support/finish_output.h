/* Ending a filter's run: standard output is flushed and checked, so that a failed write is
 * not reported as success.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_FINISH_OUTPUT_H
#define TABLESCAN_FINISH_OUTPUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes standard output. Returns 0 when everything written reached it; otherwise writes
 * "write error: <reason>" on standard error and returns 2. */
int yy_finish_output(void);

#ifdef __cplusplus
}
#endif

#endif
