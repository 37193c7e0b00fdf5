#!/usr/bin/env bash
# Every message the runtime can end the process with is listed in the library's manual page.
# The messages are the string literals handed to yy_fatal_error, directly or as a named constant.
set -euo pipefail
page=$1
runtime=$2

if ! command -v man >/dev/null; then
  echo "man is not installed: skipped"
  exit 77
fi

# Each file is searched whole (-z), so that a literal on the line after the call is found too.
mapfile -t messages < <(
  grep -rhozP '(yy_fatal_error\(|constexpr const char \*\w+ =)\s*"\K[^"]+' "$runtime" |
    tr '\0' '\n' | sort -u)
if [ ${#messages[@]} -lt 10 ]; then
  echo "found only ${#messages[@]} messages in $runtime: the search no longer matches the sources"
  exit 1
fi

# Wide and plain, so that no message is broken across lines or rendered with typographic marks.
text=$(LC_ALL=C MANWIDTH=400 man -l "$page" 2>/dev/null)
missing=0
for message in "${messages[@]}"; do
  if ! grep -qF -- "$message" <<<"$text"; then
    echo "not in $(basename "$page"): $message"
    missing=1
  fi
done
exit $missing
