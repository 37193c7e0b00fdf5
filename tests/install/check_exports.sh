#!/usr/bin/env bash
# The shared runtime: its SONAME carries the major version, it exports exactly the yy names that
# the static library defines, and among them every function and variable its headers declare.
set -euo pipefail
shared=$1
static=$2
major=$3
headers=$4
status=0

soname=$(readelf -d "$shared" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libtablescan.so.$major" ]; then
  echo "SONAME is '$soname', expected libtablescan.so.$major"
  status=1
fi

# Defined dynamic symbols, without the version node and without @version suffixes.
exported=$(nm -D --defined-only "$shared" | awk '$2 != "A" { sub(/@.*/, "", $3); print $3 }' | sort -u)
defined=$(nm --defined-only -g "$static" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u)

stray=$(grep -v '^yy' <<<"$exported" || true)
if [ -n "$stray" ]; then
  echo "exported although not a yy name:"
  echo "$stray"
  status=1
fi
unexported=$(comm -13 <(echo "$exported") <(grep '^yy' <<<"$defined"))
if [ -n "$unexported" ]; then
  echo "defined by the static library but not exported by the shared one:"
  echo "$unexported"
  status=1
fi

# Declarations, one a line in these headers: functions "type name(...);" and "extern type name;".
# yylex and yywrap belong to the program; static inline helpers are compiled into it.
declared=$(cat "$headers"/scanner.h "$headers"/buffer.h "$headers"/internal.h |
  grep -v '^static\|^typedef\|^struct' |
  grep -oP '^(extern\s+)?[A-Za-z_][\w\s\*]*?\b\Kyy\w+(?=\s*(\(|\[[^]]*\]\s*;|;))' |
  grep -vx 'yylex\|yywrap' | sort -u)
if [ "$(wc -l <<<"$declared")" -lt 40 ]; then
  echo "found only $(wc -l <<<"$declared") declarations in $headers: the search no longer matches"
  status=1
fi
missing=$(comm -23 <(echo "$declared") <(echo "$exported"))
if [ -n "$missing" ]; then
  echo "declared in the headers but not exported by $(basename "$shared"):"
  echo "$missing"
  status=1
fi
exit $status
