/* Scanner objects from C through the interfaces the build step writes: two different scanners,
 * and two objects of one scanner, on threads of their own, each giving what it gives alone. Exit
 * status 0 when all agree, 1 with a line on standard error for each disagreement. */
#include <pthread.h>
#include <stddef.h>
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

/* A read function over memory that fills at most three bytes a call, as a pipe may. */
struct short_reads {
    const char *bytes;
    size_t left;
};

static ptrdiff_t read_short(void *context, char *bytes, size_t count)
{
    struct short_reads *r = context;
    size_t n = count < 3 ? count : 3;
    if (n > r->left) {
        n = r->left;
    }
    memcpy(bytes, r->bytes, n);
    r->bytes += n;
    r->left -= n;
    return (ptrdiff_t)n;
}

/* The tokens of a config object, folded; the object is deleted. */
static void fold_config(struct run *r, cfg_scanner *s)
{
    cfg_token t;
    while (cfg_next(s, &t) > 0) {
        fold(r, t.rule, t.length, t.line, t.column);
    }
    r->failed = t.rule < 0;
    cfg_delete(s);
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
    /* An object on bytes, and no error state when nothing failed. */
    cfg_scanner *s = cfg_new_on_bytes("key = 42\n", 9);
    cfg_token t;
    if (cfg_next(s, &t) != 1 || t.length != 3 || t.line != 1 || t.column != 1 ||
        cfg_next(s, &t) != 6 || t.column != 4 || strcmp(cfg_error(s), "") != 0) {
        fputs("the object on bytes gives other tokens\n", stderr);
        status = 1;
    }
    cfg_delete(s);
    /* A read function that gives three bytes at a time, against the same bytes in memory. */
    static const char text[] = "name = \"a long value\" # and a longer comment\nport = 8080\n";
    struct short_reads reads = {text, sizeof text - 1};
    struct run from_reader = {"", 0, 0, 0, 0};
    struct run from_bytes = {"", 0, 0, 0, 0};
    fold_config(&from_reader, cfg_new_on_reader(read_short, &reads));
    fold_config(&from_bytes, cfg_new_on_bytes(text, sizeof text - 1));
    if (from_reader.failed || from_reader.tokens != 14 || from_reader.digest != from_bytes.digest) {
        fprintf(stderr, "the object on a read function gives %ld tokens, on bytes %ld\n",
                from_reader.tokens, from_bytes.tokens);
        status = 1;
    }
    /* A length cap of 16 bytes: the 14-byte string is scanned, the 22-byte comment fails. */
    s = cfg_new_on_bytes(text, sizeof text - 1);
    cfg_set_length_cap(s, 16);
    int rule;
    while ((rule = cfg_next(s, &t)) > 0) {
    }
    if (rule != -1 ||
        strcmp(cfg_error(s), "token too large, exceeds the scanner's length cap") != 0 ||
        cfg_error_line(s) != 1 || cfg_error_column(s) != 23) {
        fprintf(stderr, "over the cap: rule %d, \"%s\" at %d:%d\n", rule, cfg_error(s),
                (int)cfg_error_line(s), (int)cfg_error_column(s));
        status = 1;
    }
    /* The config rules have one start condition: another is refused. */
    if (cfg_set_condition(s, 0) != 0 || cfg_set_condition(s, 1) != -1 ||
        strcmp(cfg_error(s), "bad start condition in a scanner object") != 0) {
        fprintf(stderr, "condition 1 of one: \"%s\"\n", cfg_error(s));
        status = 1;
    }
    cfg_delete(s);
    return status;
}
