/* A filter's standard output: buffered in large blocks when it is not a terminal, and flushed
 * and checked at the end of the run, so that a failed write is not reported as success.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_FINISH_OUTPUT_H
#define TABLESCAN_FINISH_OUTPUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The size of standard output's buffer when it is not a terminal. */
enum { yy_output_buffer_size = 32768 };

/* Gives standard output a buffer of 32 KiB unless it is a terminal, which stays line-buffered:
 * a pipe then receives writes of 32 KiB instead of the stream's default 4 KiB, and half its
 * capacity, so that a write rarely waits for the reader. Call it before anything is written. */
void yy_prepare_output(void);

/* Flushes standard output. Returns 0 when everything written reached it; otherwise writes
 * "write error: <reason>" on standard error and returns 2. */
int yy_finish_output(void);

#ifdef __cplusplus
}
#endif

#endif
