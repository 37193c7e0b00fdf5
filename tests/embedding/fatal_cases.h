/* Every failure the runtime reports, each with a way to provoke it in a fresh process, for the
 * tests of a fatal handler that leaves; and the C side of those tests.
 *
 * This header compiles as C and as C++. */
#ifndef EMBEDDING_FATAL_CASES_H
#define EMBEDDING_FATAL_CASES_H

#ifdef __cplusplus
extern "C" {
#endif

struct fatal_case {
    const char *name;      /* what fails */
    const char *message;   /* what the runtime reports */
    const char *input;     /* standard input of the process */
    void (*provoke)(void); /* calls the runtime until it fails */
};

extern const struct fatal_case fatal_cases[];
extern const int fatal_case_count;

/* Runs provoke under a fatal handler that leaves by longjmp, then puts the previous handler
 * back. Returns the message the handler got, or null when provoke returned. */
const char *leave_by_longjmp(void (*provoke)(void));

#ifdef __cplusplus
}
#endif

#endif
