/* The plain C loop for wordtally's job: every run of ASCII letters is removed and counted,
 * every other byte is copied, and the count line follows. As lean as such a loop gets: read(2)
 * of 64 KiB, one pass with a 256-entry class table, the output of each block gathered in an
 * array and written with one fwrite. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

enum { CHUNK = 65536 };

int main(void)
{
    static unsigned char in[CHUNK];
    static unsigned char out[CHUNK]; /* a block's output is never longer than the block */
    static unsigned char is_letter[256];
    for (int c = 'A'; c <= 'Z'; ++c) {
        is_letter[c] = 1;
        is_letter[c + ('a' - 'A')] = 1;
    }
    long long words = 0;
    long long chars = 0;
    int in_word = 0;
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
            if (is_letter[c]) {
                words += !in_word;
                ++chars;
                in_word = 1;
            } else {
                out[o++] = c;
                in_word = 0;
            }
        }
        fwrite(out, 1, o, stdout);
    }
    printf("%lld words %lld chars\n", words, chars);
    return 0;
}
