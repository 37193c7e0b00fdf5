#!/usr/bin/env bash
# Every message that the sources can report is listed in a manual page: the string literals
# handed to yy_fatal_error, directly or as a named constant (`constexpr const char *name =` or
# `*const name =`, its literal on the same line or the next). The runtime's page is checked
# against its fatal messages, the rule compiler's against its diagnostics.
#   check_man_messages.sh PAGE SOURCE_DIR [FOLDER_LEFT_OUT]
set -euo pipefail
page=$1
sources=$2
left_out=${3:-}

if ! command -v man >/dev/null; then
  echo "man is not installed: skipped"
  exit 77
fi

# Whole files as one record (-z), so that a literal on the line after the call or the name is
# found too; the escapes \\ and \" in a literal are read back as the bytes they stand for.
exclude=()
[ -z "$left_out" ] || exclude=(--exclude-dir="$left_out")
mapfile -t messages < <(
  grep -rhozP "${exclude[@]}" \
    '(yy_fatal_error\(|constexpr const char \*(const )?\w+ =)\s*"\K(?:[^"\\\n]|\\.)+' "$sources" |
    tr '\0' '\n' | sed 's/\\\\/\x01/g; s/\\"/"/g; s/\x01/\\/g' | sort -u)
if [ ${#messages[@]} -lt 10 ]; then
  echo "found only ${#messages[@]} messages in $sources: the search no longer matches the sources"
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
