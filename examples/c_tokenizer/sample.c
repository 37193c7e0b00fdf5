/* A sample of C's tokens,
   for the tokenizer's test. */
#include <stdio.h>
#define CAT(a, b) a ## b %:%: a
#define TWO_LINES(x) \
    ((x) + 1)

static const unsigned long long big = 0x1Full + 017u + 42LL + 0b1010wb + 1'000'000;
double d = 1.5e-3 + .5f + 6. + 0x1.8p+1 + 1e10L;
char c = '\n', q = '\'', w = L'x', *s = u8"a \"quoted\" string\\";
_Bool ok = true && !false || nullptr == 0;
int café = 2, \u00e9t\U0001D400 = 3; // UTF-8 and universal character names
#if VERSION > 2.1.5 || 0x1e+1 || 123abc
#endif
long spl\
iced = 1\
0 +\
= 2; "a \
string"

int main(void) // the entry
{
    int i <: 2 :> = <% 1, 2 %>;
    i[0] <<= 1; i[1] >>= 2; i[0] -= i[1]--; s->x... ;
    return i[0] ? i[1] : sizeof(int) @ `;
}
char e = '', *open = "no end
#error don't
/* unterminated
