/* The plain C loop for tokentag's job: a line "NUMBER" for each run of digits that does not
 * continue a word, a line "WORD" for each letter with the letters and digits after it, and
 * every other byte copied. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>

enum { CHUNK = 65536 };

enum { OUTSIDE, IN_NUMBER, IN_WORD };

static void put(const char *s)
{
    while (*s != '\0') {
        putchar_unlocked(*s++);
    }
}

int main(void)
{
    static unsigned char in[CHUNK];
    int state = OUTSIDE;
    size_t n;
    while ((n = fread(in, 1, sizeof in, stdin)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                if (state != IN_WORD) {
                    put("WORD\n");
                    state = IN_WORD;
                }
            } else if (c >= '0' && c <= '9') {
                if (state == OUTSIDE) {
                    put("NUMBER\n");
                    state = IN_NUMBER;
                }
            } else {
                putchar_unlocked(c);
                state = OUTSIDE;
            }
        }
    }
    return 0;
}
