/* A filter's standard output: buffered in large blocks when it is not a terminal, ended with
 * the process at its first failed write, and flushed and checked at the end of the run, so that
 * a failed write is not reported as success.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_FINISH_OUTPUT_H
#define TABLESCAN_FINISH_OUTPUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the first failed write to standard output end the process: "write error: <reason>" on
 * standard error, with the reason that write met, and exit status 2. It is checked each time the
 * stream hands its buffer to the system, so a filter stops within one buffer of output, however
 * much input is left. Without this call a failed write only sets the stream's error flag
 * (ferror(stdout), ferror(yyout)) and scanning goes on. Call it before anything is written, and
 * before yy_prepare_output; standard output then is a stream of the support library's on
 * descriptor 1 (fileno gives -1), buffered as before. Only with the GNU C library; elsewhere it
 * does nothing and yy_finish_output reports the failure at the end. */
void yy_stop_on_write_error(void);

/* The size of standard output's buffer when it is not a terminal. */
enum { yy_output_buffer_size = 32768 };

/* Gives standard output a buffer of 32 KiB unless it is a terminal, which stays line-buffered:
 * a pipe then receives writes of 32 KiB instead of the stream's default 4 KiB, and half its
 * capacity, so that a write rarely waits for the reader. Call it before anything is written. */
void yy_prepare_output(void);

/* Flushes standard output. Returns 0 when everything written reached it; otherwise writes
 * "write error: <reason>" on standard error (just "write error" when the failed write was an
 * earlier one, whose reason is gone) and returns 2. */
int yy_finish_output(void);

#ifdef __cplusplus
}
#endif

#endif
