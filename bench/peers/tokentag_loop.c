/* The plain C loop for tokentag's job: a line "NUMBER" for each run of digits that does not
 * continue a word, a line "WORD" for each letter with the letters and digits after it, and
 * every other byte copied. As lean as such a loop gets: read(2) of 64 KiB, one pass with a
 * 256-entry class table, the output of each block gathered in an array and written with one
 * fwrite. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { CHUNK = 65536 };

enum { OTHER, DIGIT, LETTER };
enum { OUTSIDE, IN_NUMBER, IN_WORD };

int main(void)
{
    static unsigned char in[CHUNK];
    static unsigned char out[7 * CHUNK]; /* at most "NUMBER\n" for each byte of a block */
    static unsigned char class_of[256];
    for (int c = '0'; c <= '9'; ++c) {
        class_of[c] = DIGIT;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        class_of[c] = LETTER;
        class_of[c + ('a' - 'A')] = LETTER;
    }
    int state = OUTSIDE;
    for (;;) {
        const ssize_t n = read(0, in, sizeof in);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        size_t o = 0;
        for (ssize_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            switch (class_of[c]) {
            case LETTER:
                if (state != IN_WORD) {
                    memcpy(out + o, "WORD\n", 5);
                    o += 5;
                    state = IN_WORD;
                }
                break;
            case DIGIT:
                if (state == OUTSIDE) {
                    memcpy(out + o, "NUMBER\n", 7);
                    o += 7;
                    state = IN_NUMBER;
                }
                break;
            default:
                out[o++] = c;
                state = OUTSIDE;
            }
        }
        fwrite(out, 1, o, stdout);
    }
    return 0;
}
