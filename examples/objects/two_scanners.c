/* Scanner objects from C through the interfaces the build step writes: two different scanners,
 * and two objects of one scanner, on threads of their own, each giving what it gives alone. Exit
 * status 0 when all agree, 1 with a line on standard error for each disagreement. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "cfg.h"
#include "ctok.h"

enum { most = 1 << 16 };

/* A digest of the tokens: rules, lengths, lines and columns folded together. */
struct run {
    const char *path;
    int c_tokens; /* 1: the C tokenizer, 0: the config tokenizer */
    unsigned long digest;
    long tokens;
    int failed;
};

static void fold(struct run *r, int rule, size_t length, int32_t line, int32_t column)
{
    r->digest = r->digest * 1000003u + (unsigned long)rule * 31u + length * 7u +
                (unsigned long)line * 131u + (unsigned long)column;
    ++r->tokens;
}

static void *scan(void *argument)
{
    struct run *r = argument;
    FILE *in = fopen(r->path, "rb");
    if (in == NULL) {
        r->failed = 1;
        return NULL;
    }
    if (r->c_tokens) {
        ctok_scanner *s = ctok_new_on_stream(in);
        ctok_token t;
        while (ctok_next(s, &t) > 0) {
            fold(r, t.rule, t.length, t.line, t.column);
        }
        r->failed = t.rule < 0;
        ctok_delete(s);
    } else {
        cfg_scanner *s = cfg_new_on_stream(in);
        cfg_token t;
        while (cfg_next(s, &t) > 0) {
            fold(r, t.rule, t.length, t.line, t.column);
        }
        r->failed = t.rule < 0;
        cfg_delete(s);
    }
    fclose(in);
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: two_scanners CONFIG_FILE C_FILE\n", stderr);
        return 2;
    }
    int status = 0;
    struct run alone[3] = {{argv[1], 0, 0, 0, 0}, {argv[1], 0, 0, 0, 0}, {argv[2], 1, 0, 0, 0}};
    struct run threaded[3];
    memcpy(threaded, alone, sizeof alone);
    for (int i = 0; i < 3; ++i) {
        scan(&alone[i]);
    }
    pthread_t threads[3];
    for (int i = 0; i < 3; ++i) {
        pthread_create(&threads[i], NULL, scan, &threaded[i]);
    }
    for (int i = 0; i < 3; ++i) {
        pthread_join(threads[i], NULL);
        if (threaded[i].failed || alone[i].failed || threaded[i].tokens != alone[i].tokens ||
            threaded[i].digest != alone[i].digest || alone[i].tokens == 0) {
            fprintf(stderr, "object %d on its thread: %ld tokens, alone %ld\n", i,
                    threaded[i].tokens, alone[i].tokens);
            status = 1;
        }
    }
    /* An object on bytes, and the error state of a token over no cap: none here. */
    cfg_scanner *s = cfg_new_on_bytes("key = 42\n", 9);
    cfg_token t;
    if (cfg_next(s, &t) != 1 || t.length != 3 || t.line != 1 || t.column != 1 ||
        cfg_next(s, &t) != 6 || t.column != 4 || strcmp(cfg_error(s), "") != 0) {
        fputs("the object on bytes gives other tokens\n", stderr);
        status = 1;
    }
    cfg_delete(s);
    return status;
}
