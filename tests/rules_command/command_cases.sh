#!/usr/bin/env bash
# tablescan-rules run on rules files and command lines: each case compares standard error and the
# exit status exactly, and standard output where the case says so.
#   command_cases.sh <tablescan-rules>
set -uo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
cases=0

# expect NAME STATUS STDERR ARGS...: runs the tool with ARGS (the rules in r.rules, written by
# the caller) and compares its standard error (printf format) and status.
expect() {
  local name=$1 status=$2 stderr=$3
  shift 3
  cases=$((cases + 1))
  local got=0
  "$tool" "$@" >out 2>err || got=$?
  # shellcheck disable=SC2059
  printf "$stderr" >err.expected
  if [ "$got" -ne "$status" ] || ! cmp -s err err.expected; then
    echo "FAIL: $name: status $got (expected $status), standard error:"
    cat err
    echo "expected:"
    cat err.expected
    failures=$((failures + 1))
  fi
}

# rules_case NAME RULES STDERR: the rules (printf format) in r.rules; status 1 and no output.
rules_case() {
  # shellcheck disable=SC2059
  printf "$2" >r.rules
  expect "$1" 1 "$3" --type ns::tok r.rules
  holds "$1: nothing on standard output" test ! -s out
}

# holds NAME COMMAND...: one more check, failed when COMMAND fails.
holds() {
  local name=$1
  shift
  cases=$((cases + 1))
  if ! "$@"; then
    echo "FAIL: $name"
    failures=$((failures + 1))
  fi
}

# --- Names and the file's layout: the line counts comments and blank lines, the offset is 0 ---
rules_case "C keyword" 'a x\nrestrict y\n' 'r.rules:2:0: rule name '\''restrict'\'' is a C or C++ keyword\n'
rules_case "C++ keyword" '# c\n\n  namespace y\n' 'r.rules:3:0: rule name '\''namespace'\'' is a C or C++ keyword\n'
rules_case "underscore" '_x y\n' 'r.rules:1:0: rule name '\''_x'\'' starts with '\''_'\''\n'
rules_case "digit first" '9a y\n' 'r.rules:1:0: rule name '\''9a'\'' is not a C identifier\n'
rules_case "punctuation" 'a-b y\n' 'r.rules:1:0: rule name '\''a-b'\'' is not a C identifier\n'
rules_case "member of the format" 'yy_nxt y\n' 'r.rules:1:0: rule name '\''yy_nxt'\'' is taken by a member of the table set\n'
rules_case "parameter of the format" 'jam_state y\n' 'r.rules:1:0: rule name '\''jam_state'\'' is taken by a member of the table set\n'
rules_case "the names array" 'yy_rule_name y\n' 'r.rules:1:0: rule name '\''yy_rule_name'\'' is taken by a member of the table set\n'
rules_case "macro of <stdio.h>" 'a x\nEOF y\n' 'r.rules:2:0: rule name '\''EOF'\'' is a macro of the C library\n'
rules_case "macro of <stdint.h>" 'UINT_LEAST16_MAX y\n' 'r.rules:1:0: rule name '\''UINT_LEAST16_MAX'\'' is a macro of the C library\n'
rules_case "the type's own name" 'a x\ntok y\n' 'r.rules:2:0: rule name '\''tok'\'' is the name of the table-set type\n'
rules_case "used twice" '# c\na x\n\n\ta y\r\n' 'r.rules:4:0: rule name '\''a'\'' is used twice, first on line 2\n'
rules_case "no pattern" 'a x\nb   \r\n' 'r.rules:2:0: rule '\''b'\'' has no pattern\n'
rules_case "no rule" '# only\n\n   # comments\n' 'r.rules:0:0: the file holds no rule\n'

# --- The compiler's diagnostics, placed: OFFSET counts from the pattern's first byte, after the
# name and the blanks; the earlier rule of a rule that never wins is named -------------------
rules_case "offset in the pattern" 'a x\n\t b \t  xy)  \r\n' 'r.rules:2:3: unmatched '\'')'\''\n'
rules_case "blank kept inside" 'a [a b\n' 'r.rules:1:1: unmatched '\''['\''\n'
rules_case "reserved byte" 'a x\nb ab$\n' 'r.rules:2:3: '\''$'\'' is reserved: there is no trailing context\n'
rules_case "empty match" 'a x\nb y*\n' 'r.rules:2:0: matches the empty string\n'
rules_case "never wins" '# c\nid [a-z]+\n\nkw_if if\n' 'r.rules:4:0: can never win: every string it matches is matched by the earlier rule id (line 2)\n'

# --- UTF-8 mode: the directive before the first rule, blanks and a CR around it allowed -------
rules_case "UTF-8 mode reads code points" '%%utf8\na x\nb \\u{110000}\n' 'r.rules:3:1: code point over \\u{10FFFF}\n'
rules_case "bytes without the directive" 'a x\nb \\u{41}\n' 'r.rules:2:1: unknown escape\n'
rules_case "directive after a rule" 'a x\n%%utf8\n' 'r.rules:2:0: %%utf8 must stand before the first rule\n'
rules_case "unknown directive" '# c\n%%utf-8\na x\n' 'r.rules:2:0: unknown directive '\''%%utf-8'\'': the one directive is %%utf8\n'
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
expect "no header from bad rules" 1 'bad.rules:2:0: rule name '\''int'\'' is a C or C++ keyword\n' --type t --output h.hpp bad.rules
holds "failed rules leave the earlier header" cmp -s h.hpp stdout.hpp
holds "failed rules leave no partial header" test ! -e h.hpp.partial

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
