#!/usr/bin/env bash
# Formats one manual page with man and with groff and fails on any warning either prints.
# Exits 77 (skipped) when man is not installed.
set -euo pipefail
page=$1

if ! command -v man >/dev/null; then
  echo "man is not installed: skipped"
  exit 77
fi

status=0
check() {
  local what=$1
  shift
  local warnings
  if ! warnings=$("$@" 2>&1 >/dev/null); then
    echo "$what failed on $page:"
    echo "$warnings"
    status=1
  elif [ -n "$warnings" ]; then
    echo "$what warns about $page:"
    echo "$warnings"
    status=1
  fi
}

export LC_ALL=C.UTF-8 MANWIDTH=80
check "man --warnings" man --warnings -E UTF-8 -l "$page"
check "groff -ww" groff -man -ww -z "$page"

# A page that formats to nothing would pass the checks above.
if ! man -l "$page" 2>/dev/null | grep -q '^NAME'; then
  echo "$page has no NAME section when formatted"
  status=1
fi
exit $status
