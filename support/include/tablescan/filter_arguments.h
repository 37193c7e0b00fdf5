/* A filter's command line: a filter reads standard input and writes standard output, so the only
 * arguments it takes are --help and --version, and any other is refused before anything is read.
 *
 * This header compiles as C and as C++. */
#ifndef TABLESCAN_FILTER_ARGUMENTS_H
#define TABLESCAN_FILTER_ARGUMENTS_H

#ifdef __cplusplus
extern "C" {
#endif

/* What the filter does, in a few lines that each end with a newline: --help prints it below the
 * usage lines. A program that defines it (with C linkage) replaces the support library's own,
 * which says only that the filter scans its input with rules of its own. */
extern const char yy_filter_description[];

/* Looks at the arguments of main before anything is read or written. Returns -1 when there are
 * none: the filter goes on to scan. Otherwise returns the exit status for main to return:
 *   --help      the usage and yy_filter_description on standard output, then 0;
 *   --version   "<name> (tablescan) <version>" on standard output, then 0;
 *   any other   "<name>: takes no arguments; reads standard input" on standard error, then 2.
 * <name> is the last component of argv[0]. A failed write of the help or the version is
 * reported as yy_finish_output reports it, with status 2. */
int yy_filter_arguments(int argc, char **argv);

#ifdef __cplusplus
}
#endif

#endif
