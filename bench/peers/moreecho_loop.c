/* The plain C loop for moreecho's job: the input is copied; each "mega-" is written with every
 * "mega-" of the run before it in front, and the byte after a run is written with the whole run
 * in front (a run of n gives n(n+1)/2 copies, then n more before the next byte). As lean as such
 * a loop gets: read(2) of 64 KiB, one pass, the output gathered in an array and written with one
 * fwrite when it is full or the block ends (the copies of a long run can fill it sooner). */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { CHUNK = 65536 };

static const char keyword[] = "mega-";
enum { KEYWORD_LENGTH = 5 };

static unsigned char out[2 * CHUNK];
static size_t used;

static void flush(void)
{
    fwrite(out, 1, used, stdout);
    used = 0;
}

static void put(const char *s, size_t length)
{
    if (used + length > sizeof out) {
        flush();
    }
    memcpy(out + used, s, length);
    used += length;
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
    size_t matched = 0; /* bytes of the keyword seen so far */
    long run = 0;       /* keywords in a row just before */
    for (;;) {
        const ssize_t n = read(0, in, sizeof in);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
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
            if (run > 0 || matched > 0) {
                put_copies(run);
                run = 0;
                put(keyword, matched);
                if (matched > 0 && c == (unsigned char)keyword[0]) {
                    matched = 1;
                    continue;
                }
                matched = 0;
            }
            if (used == sizeof out) {
                flush();
            }
            out[used++] = c;
        }
        flush();
    }
    if (matched > 0) {
        put_copies(run);
        put(keyword, matched);
    }
    flush();
    return 0;
}
