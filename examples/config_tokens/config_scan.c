/* config_scan: prints the tokens of a config file, one a line with its line number.
 *
 *   config_scan FILE        scans the file
 *   config_scan -s TEXT     scans the text
 */
#include <stdio.h>
#include <string.h>

#include "tablescan/buffer.h"
#include "tablescan/scanner.h"

int yywrap(void)
{
    return 1;
}

int main(int argc, char **argv)
{
    FILE *file = NULL;
    if (argc == 3 && strcmp(argv[1], "-s") == 0) {
        yy_scan_string(argv[2]);
    } else if (argc == 2 && argv[1][0] != '-') {
        file = fopen(argv[1], "rb");
        if (file == NULL) {
            perror(argv[1]);
            return 2;
        }
        yyset_in(file);
    } else {
        fprintf(stderr, "usage: config_scan FILE | config_scan -s TEXT\n");
        return 2;
    }
    while (yylex() != 0) {
    }
    yylex_destroy();
    if (file != NULL) {
        fclose(file);
    }
    return 0;
}
