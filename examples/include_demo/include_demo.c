/* include_demo: scans a text held in memory in which the word "include" followed by a name
 * brings in the canned text of that name, as if it stood there; included texts may include
 * others. Prints a line for each token other than blanks and newlines, headed by the include
 * depth and the line number. Lines are counted across all texts, as the scanner counts them.
 *
 * How an included text is stacked: yy_scan_string makes its record current in place of the
 * including one, which it sets aside, not covers. So the demo names the including record with
 * yyget_current_buffer first, and after yy_scan_string switches back to it and pushes the new
 * one: both are then on the buffer stack, the new one on top. The shorter
 * yypush_buffer_state(yy_scan_string(text)) loses the including record: the switch has already
 * taken it off the stack when the push comes. At the end of an included text, yywrap pops it,
 * which frees it and resumes the including text where it was left, and returns 0 so that
 * scanning goes on. */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "demo_scanner.h"

enum { MAX_DEPTH = 8, MAX_NAME = 32 };

static const char main_text[] = "program alpha 1\n"
                                "include greeting;\n"
                                "beta 22 include numbers.\n"
                                "include nothing!\n"
                                "end\n";

struct canned {
    const char *name;
    const char *text;
};

static const struct canned texts[] = {
    {"greeting", "hello world\n"},
    {"numbers", "7 8 include greeting\n"},
};

static char names[MAX_DEPTH][MAX_NAME]; /* the name each included record was included by */
static int depth;                       /* how many included records cover the main text */

static void show_prefix(void)
{
    printf("[%d:%d] ", depth, (int)yylineno);
}

static const char *text_named(const char *name)
{
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        if (strcmp(texts[i].name, name) == 0) {
            return texts[i].text;
        }
    }
    return NULL;
}

/* Reads a name with the character-input service: blanks, then letters and digits. Returns the
 * byte that ended it, or 0 at the end of input. */
static int read_name(char *name)
{
    int c = demo_input();
    while (c == ' ') {
        c = demo_input();
    }
    size_t length = 0;
    while (c != 0 && isalnum(c) && length + 1 < MAX_NAME) {
        name[length++] = (char)c;
        c = demo_input();
    }
    name[length] = '\0';
    return c;
}

static void include_text(const char *name)
{
    const char *text = text_named(name);
    if (text == NULL || depth + 1 == MAX_DEPTH) {
        show_prefix();
        printf("nothing to include for \"%s\"\n", name);
        return;
    }
    yy_buffer_state *including = yyget_current_buffer();
    yy_buffer_state *included = yy_scan_string(text);
    yy_switch_to_buffer(including);
    yypush_buffer_state(included);
    ++depth;
    snprintf(names[depth], MAX_NAME, "%s", name);
}

int demo_number(void)
{
    show_prefix();
    printf("NUMBER %s\n", yytext);
    return 0;
}

int demo_word(void)
{
    show_prefix();
    if (strcmp(yytext, "include") != 0) {
        printf("WORD %s\n", yytext);
        return 0;
    }
    char name[MAX_NAME];
    const int after = read_name(name);
    printf("include \"%s\"", name);
    if (after != 0) {
        /* The byte that ended the name belongs to the including text: the scan takes it up
         * there once the included text is done. */
        yyunput(after, yytext_ptr);
        if (after == '\n') {
            printf(", then '\\n'");
        } else {
            printf(", then '%c'", after);
        }
    }
    printf("\n");
    include_text(name);
    return 0;
}

int demo_other(void)
{
    if (yytext[0] != ' ' && yytext[0] != '\n') {
        show_prefix();
        printf("OTHER '%s'\n", yytext);
    }
    return 0;
}

/* The end of a text: an included one gives way to the text that included it. */
int yywrap(void)
{
    if (depth == 0) {
        return 1;
    }
    show_prefix();
    printf("end of \"%s\"\n", names[depth]);
    yypop_buffer_state();
    --depth;
    return 0;
}

int main(void)
{
    yy_scan_string(main_text);
    while (yylex() != 0) {
    }
    yylex_destroy();
    return 0;
}
