#!/usr/bin/env bash
# The shared runtime: its SONAME carries the major version, it exports exactly the yy names that
# the static library defines and its headers declare, the interface of scanner.h and buffer.h as
# version TABLESCAN_1 and the internal names of internal.h as TABLESCAN_INTERNAL_1.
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

# Defined dynamic symbols as name@version, without the version nodes themselves.
versioned=$(nm -D --defined-only "$shared" | awk '$2 != "A" { sub(/@@/, "@", $3); print $3 }' | sort -u)
exported=$(sed 's/@.*//' <<<"$versioned" | sort -u)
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

# Declarations, one a line in these headers: functions "type name(...);" (also those returning a
# function pointer, "type (*name(...") and "extern type name;". yylex and yywrap belong to the
# program; static inline helpers are compiled into it.
declared_in() {
  cat "$@" | grep -v '^static\|^typedef\|^struct' |
    grep -oP '^(extern\s+)?[A-Za-z_][\w\s\*]*?(\(\*)?\b\Kyy\w+(?=\s*(\(|\[[^]]*\]\s*;|;))' |
    grep -vx 'yylex\|yywrap' | sort -u
}
public=$(declared_in "$headers"/scanner.h "$headers"/buffer.h)
internal=$(declared_in "$headers"/internal.h)
if [ "$(cat <(echo "$public") <(echo "$internal") | wc -l)" -lt 40 ]; then
  echo "found only $(cat <(echo "$public") <(echo "$internal") | wc -l) declarations in $headers:" \
    "the search no longer matches"
  status=1
fi

# The interface is stable under the SONAME's node; internal names have a node of their own, so
# that a change to them can be told apart from a change to the interface.
check_node() {
  local node=$1 names=$2 what=$3
  local missing
  missing=$(comm -23 <(echo "$names") <(sed -n "s/@$node\$//p" <<<"$versioned" | sort -u))
  if [ -n "$missing" ]; then
    echo "declared in $what but not exported as version $node by $(basename "$shared"):"
    echo "$missing"
    status=1
  fi
}
check_node TABLESCAN_1 "$public" "scanner.h or buffer.h"
check_node TABLESCAN_INTERNAL_1 "$internal" "internal.h"
undeclared=$(comm -23 <(echo "$exported") <(cat <(echo "$public") <(echo "$internal") | sort -u))
if [ -n "$undeclared" ]; then
  echo "exported but declared in none of the headers:"
  echo "$undeclared"
  status=1
fi
exit $status
