/* The plain C loop for wordtally's job: every run of ASCII letters is removed and counted,
 * every other byte is copied, and the count line follows. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>

enum { CHUNK = 65536 };

int main(void)
{
    static unsigned char in[CHUNK];
    long long words = 0;
    long long chars = 0;
    int in_word = 0;
    size_t n;
    while ((n = fread(in, 1, sizeof in, stdin)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = in[i];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                words += !in_word;
                ++chars;
                in_word = 1;
            } else {
                putchar_unlocked(c);
                in_word = 0;
            }
        }
    }
    printf("%lld words %lld chars\n", words, chars);
    return 0;
}
