/* The plain C loop for moreecho's job: the input is copied; each "mega-" is written with every
 * "mega-" of the run before it in front, and the byte after a run is written with the whole run
 * in front (a run of n gives n(n+1)/2 copies, then n more before the next byte). */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>

enum { CHUNK = 65536 };

static const char keyword[] = "mega-";
enum { KEYWORD_LENGTH = 5 };

static void put(const char *s, int length)
{
    for (int i = 0; i < length; ++i) {
        putchar_unlocked(s[i]);
    }
}

static void put_copies(long run)
{
    for (long i = 0; i < run; ++i) {
        put(keyword, KEYWORD_LENGTH);
    }
}

int main(void)
{
    static unsigned char in[CHUNK];
    int matched = 0; /* bytes of the keyword seen so far */
    long run = 0;    /* keywords in a row just before */
    size_t n;
    while ((n = fread(in, 1, sizeof in, stdin)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            if (c == (unsigned char)keyword[matched]) {
                if (++matched == KEYWORD_LENGTH) {
                    ++run;
                    put_copies(run);
                    matched = 0;
                }
                continue;
            }
            /* The byte after a run, or the first byte of an unfinished keyword, carries the run. */
            put_copies(run);
            run = 0;
            put(keyword, matched);
            if (matched > 0 && c == (unsigned char)keyword[0]) {
                matched = 1;
                continue;
            }
            matched = 0;
            putchar_unlocked(c);
        }
    }
    if (matched > 0) {
        put_copies(run);
        put(keyword, matched);
    }
    return 0;
}
