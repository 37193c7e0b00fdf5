/* wordtally's counters, visible to embedding code.
 *
 * This header compiles as C and as C++. */
#ifndef WORDTALLY_COUNTERS_H
#define WORDTALLY_COUNTERS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 64 bits wide, so that any input a machine can stream is counted right. */
extern int64_t num_words; /* words matched so far */
extern int64_t num_chars; /* letters in those words */

#ifdef __cplusplus
}
#endif

#endif
