#!/usr/bin/env bash
# tablescan-rules run on rules files and command lines: each case compares standard error and the
# exit status exactly, and standard output where the case says so.
#   command_cases.sh <tablescan-rules>
# shellcheck source=tool_cases.sh
. "$(dirname "${BASH_SOURCE[0]}")/tool_cases.sh" "$@"

# rules_case NAME RULES STDERR: the rules (printf format) in r.rules; status 1 and no output.
rules_case() {
  # shellcheck disable=SC2059
  printf "$2" >r.rules
  expect "$1" 1 "$3" --type ns::tok r.rules
  holds "$1: nothing on standard output" test ! -s out
}

# --- Names and the file's layout: the line counts comments and blank lines, the column is the
# byte of the line where the name starts ----------------------------------------------------
macro="is a macro of the compiler or of the headers a scanner includes"
rules_case "C keyword" 'a x\nrestrict y\n' 'r.rules:2:1: rule name '\''restrict'\'' is a C or C++ keyword\n'
rules_case "C++ keyword" '# c\n\n  namespace y\n' 'r.rules:3:3: rule name '\''namespace'\'' is a C or C++ keyword\n'
rules_case "underscore" '_x y\n' 'r.rules:1:1: rule name '\''_x'\'' starts with '\''_'\''\n'
rules_case "digit first" '9a y\n' 'r.rules:1:1: rule name '\''9a'\'' is not a C identifier\n'
rules_case "punctuation" 'a-b y\n' 'r.rules:1:1: rule name '\''a-b'\'' is not a C identifier\n'
rules_case "control and high bytes escaped" 'a\001\\\377 y\n' 'r.rules:1:1: rule name '\''a\\x01\\x5c\\xff'\'' is not a C identifier\n'
rules_case "member of the format" 'yy_nxt y\n' 'r.rules:1:1: rule name '\''yy_nxt'\'' is taken by a member of the table set\n'
rules_case "parameter of the format" 'jam_state y\n' 'r.rules:1:1: rule name '\''jam_state'\'' is taken by a member of the table set\n'
rules_case "the names array" 'yy_rule_name y\n' 'r.rules:1:1: rule name '\''yy_rule_name'\'' is taken by a member of the table set\n'
rules_case "the written automaton" 'yy_dense y\n' 'r.rules:1:1: rule name '\''yy_dense'\'' is taken by a member of the table set\n'
# Macros of <stdio.h>, <stdint.h> and <stdlib.h> in the GNU mode, the compiler's own, and the
# runtime's: each would rewrite the generated member.
for name in EOF UINT_LEAST16_MAX INT8_WIDTH SIZE_WIDTH SEEK_DATA P_tmpdir RENAME_NOREPLACE \
  linux unix TABLESCAN_BUFFER_H; do
  rules_case "macro $name" "a x\n\t$name y\n" "r.rules:2:2: rule name '$name' $macro\n"
done
rules_case "the type's own name" 'a x\ntok y\n' 'r.rules:2:1: rule name '\''tok'\'' is the name of the table-set type\n'
rules_case "used twice" '# c\na x\n\n\ta y\r\n' 'r.rules:4:2: rule name '\''a'\'' is used twice, first on line 2\n'
rules_case "no pattern" 'a x\nb   \r\n' 'r.rules:2:1: rule '\''b'\'' has no pattern\n'
rules_case "no rule" '# only\n\n   # comments\n' 'r.rules:0:0: the file holds no rule\n'

# --- The compiler's diagnostics, placed: the column is the byte of the line, from the pattern's
# start and its offset; the earlier rule of a rule that never wins is named -----------------
rules_case "column of a byte in the pattern" 'a x\n\t b \t  xy)  \r\n' 'r.rules:2:10: unmatched '\'')'\''\n'
rules_case "blank kept inside" 'a [a b\n' 'r.rules:1:3: unmatched '\''['\''\n'
rules_case "anchor out of place" 'a x\nb a$b\n' 'r.rules:2:4: '\''$'\'' matches before a newline only last in a pattern: to match a '\''$'\'', write \\$ or "$"\n'
rules_case "empty match, at the pattern" 'a x\nb   y*\n' 'r.rules:2:5: matches the empty string\n'
rules_case "never wins" '# c\nid [a-z]+\n\nkw_if if\n' 'r.rules:4:7: can never win: every string it matches is matched by the earlier rule id (line 2)\n'
rules_case "the rule past the state limit" 'a x\nbig [ab]*a[ab]{14}\n' 'r.rules:2:5: more states than 16-bit tables hold (32767): split the rules\n'

# --- Trailing blanks: dropped unless a backslash escapes the last one -----------------------
# tables_of NAME RULES: the header's tables for RULES (printf format) in NAME.tables.
tables_of() {
  # shellcheck disable=SC2059
  printf "$2" >"$1.rules"
  "$tool" --type t "$1.rules" 2>&1 | sed -n '/^#ifndef/,$p' >"$1.tables"
}
tables_of escaped 'a x\\ \t \nb y\\\t\n'
tables_of quoted 'a "x " \nb "y\t"\n'
holds "an escaped blank ends a pattern" cmp -s escaped.tables quoted.tables
tables_of backslashes 'a x\\\\ \n'
tables_of backslash 'a x\\\\\n'
holds "after an escaped backslash the blank is trailing" cmp -s backslashes.tables backslash.tables
holds "the escaped patterns compile" grep -q '^struct t {$' escaped.tables

# --- UTF-8 mode: the directive before the first rule, blanks and a CR around it allowed -------
rules_case "UTF-8 mode reads code points" '%%utf8\na x\nb \\u{110000}\n' 'r.rules:3:3: code point over \\u{10FFFF}\n'
rules_case "bytes without the directive" 'a x\nb \\u{41}\n' 'r.rules:2:3: \\u{...} is read in UTF-8 mode only: put a line %%utf8 before the rules of a rules file, or static constexpr bool utf8 = true; in a compile-time rule list\n'
rules_case "directive after a rule" 'a x\n  %%utf8\n' 'r.rules:2:3: %%utf8 must stand before the first rule\n'
rules_case "unknown directive" '# c\n%%utf-8\na x\n' 'r.rules:2:1: unknown directive '\''%%utf-8'\'': the directives are %%define, %%inclusive, %%exclusive, %%end-of-input and %%utf8\n'
printf '# letters\n  %%utf8 \r\nletters [\\p{L}\303\240-\303\277]+\nother .\n' >r.rules
expect "a UTF-8 rules file compiles" 0 '' --type t r.rules
holds "the header has the UTF-8 rule" grep -q '^    static constexpr int letters = 1;$' out
holds "the letters split into byte classes" grep -q 'num_classes = [1-9][0-9]*;' out

# --- Command line -----------------------------------------------------------------------------
usage='usage: tablescan-rules --type NAME [--output HEADER] FILE\n'
printf 'a x\nINT16_MAXIMUM y\nEOFS z\n' >r.rules
expect "no arguments" 2 "tablescan-rules: missing --type NAME\n$usage"
expect "no file" 2 "tablescan-rules: missing the rules file\n$usage" --type t
expect "no type value" 2 "tablescan-rules: --type needs a value\n$usage" r.rules --type
expect "unknown option" 2 "tablescan-rules: unknown option '-x'\n$usage" -x --type t r.rules
expect "two files" 2 "tablescan-rules: only one rules file, please: 'r.rules'\n$usage" --type t r.rules r.rules
expect "keyword in the type" 2 "tablescan-rules: type name 'a::int' is not a C++ name (identifiers joined by ::)\n$usage" --type a::int r.rules
expect "empty component" 2 "tablescan-rules: type name 'a::::b' is not a C++ name (identifiers joined by ::)\n$usage" --type a::::b r.rules
expect "leading ::" 2 "tablescan-rules: type name '::b' is not a C++ name (identifiers joined by ::)\n$usage" --type=::b r.rules
expect "control byte in the type" 2 "tablescan-rules: type name 'a\\\\x0ab' is not a C++ name (identifiers joined by ::)\n$usage" --type "$(printf 'a\nb')" r.rules
expect "type is a member" 2 "tablescan-rules: type name 'num_rules' is taken by a member of the table set\n$usage" --type num_rules r.rules
expect "qualified type is a member" 2 "tablescan-rules: type name 'my::yy_nxt': 'yy_nxt' is taken by a member of the table set\n$usage" --type my::yy_nxt r.rules
expect "type is a typedef" 2 "tablescan-rules: type name 'int8_t' is declared by the headers a scanner includes\n$usage" --type int8_t r.rules
expect "type is a function" 2 "tablescan-rules: type name 'printf' is declared by the headers a scanner includes\n$usage" --type printf r.rules
expect "namespace of the library" 2 "tablescan-rules: type name 'std::t': 'std' is declared by the headers a scanner includes\n$usage" --type std::t r.rules
expect "type is a macro" 2 "tablescan-rules: type name 'EOF' $macro\n$usage" --type EOF r.rules
expect "a part is a macro" 2 "tablescan-rules: type name 'my::linux::t': 'linux' $macro\n$usage" --type my::linux::t r.rules
expect "type given twice" 2 "tablescan-rules: --type given twice\n$usage" --type a --type=b r.rules
expect "dump given twice" 2 "tablescan-rules: --dump given twice\n$usage" --dump parse --dump=parse r.rules
expect "output given twice" 2 "tablescan-rules: --output given twice\n$usage" --type a --output=x --output y r.rules
expect "missing file" 2 'tablescan-rules: cannot read nothing.rules: No such file or directory\n' --type t nothing.rules
expect "a folder" 2 'tablescan-rules: cannot read .: Is a directory\n' --type t .
expect "help" 0 '' --help
holds "--help starts with the usage line" cmp -s <(head -1 out) <(printf "$usage")

# --- Output -----------------------------------------------------------------------------------
expect "header on standard output" 0 '' --type my::tok r.rules
holds "the header defines the type" grep -q '^struct tok {$' out
holds "the header has the rule's constant" grep -q '^    static constexpr int a = 1;$' out
cp out stdout.hpp
expect "header into a file" 0 '' --type my::tok --output h.hpp r.rules
holds "--output writes nothing on standard output" test ! -s out
holds "--output writes what standard output gets" cmp -s h.hpp stdout.hpp
status=0
"$tool" --type t r.rules >/dev/full 2>err || status=$?
holds "a failed write ends with status 2" test "$status" -eq 2
holds "a failed write is reported" cmp -s err <(printf 'tablescan-rules: cannot write standard output\n')
printf 'a x\nint y\n' >bad.rules
expect "no header from bad rules" 1 'bad.rules:2:1: rule name '\''int'\'' is a C or C++ keyword\n' --type t --output h.hpp bad.rules
holds "failed rules leave the earlier header" cmp -s h.hpp stdout.hpp
holds "no file is left beside the header" test -z "$(find . -name '.h.hpp*')"

# --- Where --output may write: a regular file is replaced whole, through a link to it; a FIFO is
# written to, not replaced; the rules file and other kinds of file are refused ----------------
chmod 640 h.hpp
expect "over an existing header" 0 '' --type my::tok --output h.hpp r.rules
holds "the header keeps its mode" test "$(stat -c %a h.hpp)" = 640
mkdir headers
printf 'old\n' >headers/real.hpp
ln -s headers/real.hpp link.hpp
expect "through a symbolic link" 0 '' --type my::tok --output link.hpp r.rules
holds "the link stays a link" test -L link.hpp
holds "the link's target gets the header" cmp -s headers/real.hpp stdout.hpp
ln -s headers/missing.hpp dangling.hpp
expect "a link to nothing" 2 'tablescan-rules: cannot write dangling.hpp: a symbolic link to a missing file\n' --type t --output dangling.hpp r.rules
holds "a link to nothing stays" test -L dangling.hpp -a ! -e headers/missing.hpp
mkfifo pipe
# Bounded: a tool that never opens the FIFO leaves the reader waiting to open it.
timeout 10 cat pipe >from_pipe &
reader=$!
expect "into a FIFO" 0 '' --type my::tok --output pipe r.rules
wait "$reader"
holds "the FIFO stays a FIFO" test -p pipe
holds "the FIFO's reader gets the header" cmp -s from_pipe stdout.hpp
# Rules from a FIFO and the header into it: a pipe holds no rules to lose.
mkfifo round_trip
timeout 10 bash -c 'cat r.rules >round_trip; cat round_trip >from_round_trip' &
expect "rules from a FIFO, the header into it" 0 '' --type my::tok --output round_trip round_trip
wait
holds "the header comes back through the FIFO" cmp -s <(tail -n +2 from_round_trip) <(tail -n +2 stdout.hpp)
# A character device of its own, where the test may make one (as root): written to, not replaced.
if mknod null_device c 1 3 2>/dev/null; then
  expect "into a character device" 0 '' --type my::tok --output null_device r.rules
  holds "the device stays a device" test -c null_device
else
  echo "skipped: into a character device (no permission to make one)"
fi
cp r.rules kept.rules
expect "the rules file itself" 2 'tablescan-rules: cannot write r.rules: it is the rules file\n' --type t --output r.rules r.rules
ln -s r.rules rules_link
expect "a link to the rules file" 2 'tablescan-rules: cannot write rules_link: it is the rules file\n' --type t --output rules_link r.rules
holds "the rules are left as they were" cmp -s r.rules kept.rules
expect "a folder as output" 2 'tablescan-rules: cannot write headers: not a regular file, a FIFO or a character device\n' --type t --output headers r.rules
expect "a missing folder" 2 'tablescan-rules: cannot write none/h.hpp: No such file or directory\n' --type t --output none/h.hpp r.rules
holds "nothing is left beside the headers" test -z "$(find . -name '.*.hpp.*')"

# --- Hostile inputs: each ends with a clear one-line refusal or a header --------------------
limit=8388608
{ printf 'a x\n'; head -c $((limit - 5)) /dev/zero | tr '\0' '#'; printf '\n'; } >at_limit.rules
expect "a file at the size limit" 0 '' --type t at_limit.rules
{ printf 'a x\n'; head -c $((limit - 4)) /dev/zero | tr '\0' '#'; printf '\n'; } >over_limit.rules
expect "a file over the size limit" 1 "over_limit.rules:0:0: rules file too large (over $limit bytes)\n" --type t over_limit.rules
{ printf 'a '; head -c $((limit + 1)) /dev/zero | tr '\0' 'a'; } >long_line.rules
expect "one line over the size limit" 1 "long_line.rules:0:0: rules file too large (over $limit bytes)\n" --type t long_line.rules
expect "an endless file" 1 "/dev/zero:0:0: rules file too large (over $limit bytes)\n" --type t /dev/zero
expect "an empty device" 1 '/dev/null:0:0: the file holds no rule\n' --type t /dev/null
{ printf 'a '; head -c 20001 /dev/zero | tr '\0' 'a'; printf '\n'; } >long_literal.rules
expect "a literal over the positions limit" 1 'long_literal.rules:0:0: too many pattern positions (over 20000 with repetitions written out): split the rules\n' --type t long_literal.rules
printf 'a\0b x\n' >nul_name.rules
expect "a NUL byte in a name" 1 "nul_name.rules:1:1: rule name 'a\\\\x00b' is not a C identifier\n" --type t nul_name.rules
printf 'a x\0y\nb \0' >nul_pattern.rules
expect "NUL bytes in patterns, no final newline" 0 '' --type t nul_pattern.rules
long_name=$(head -c 5000 /dev/zero | tr '\0' 'n')
printf '%s x\n' "$long_name" >long_name.rules
expect "a name of 5000 bytes" 0 '' --type t long_name.rules
holds "the long name is the rule's constant" grep -q "^    static constexpr int $long_name = 1;\$" out
# Out of memory: one line and status 1. An address-space cap is not for a sanitizer's build,
# which reserves far more at start-up than the cap allows; there the case is skipped.
awk 'BEGIN { for (i = 0; i < 600000; ++i) print "r" i " x" }' >many.rules
if (ulimit -v 100000 && "$tool" --help >/dev/null 2>&1); then
  status=0
  (ulimit -v 100000 && exec "$tool" --type t many.rules) >out 2>err || status=$?
  holds "out of memory ends with status 1" test "$status" -eq 1
  holds "out of memory is one line" cmp -s err <(printf 'tablescan-rules: out of memory\n')
else
  echo "skipped: out of memory (the tool does not start under an address-space cap)"
fi

finish
