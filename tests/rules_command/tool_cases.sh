# shellcheck shell=bash
# The set-up and checks that the case scripts of tablescan-rules share, sourced before any case:
#   . "$(dirname "${BASH_SOURCE[0]}")/tool_cases.sh" "$@"
# The first argument is the tool; the cases run in a temporary folder of their own, removed at
# exit. Each check counts one case; finish reports the counts and fails when any case failed.
set -uo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
cases=0

# failed MESSAGE: counts a failed case, printing MESSAGE after FAIL:.
failed() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# show WHAT FILE EXPECTED_FILE: the text a stream had, and the text it should have had.
show() {
  echo "$1:"
  cat "$2"
  echo "expected:"
  cat "$3"
}

# run_and_compare NAME STATUS CHECK_OUTPUT STDOUT STDERR ARGS...: runs the tool with ARGS,
# leaving its streams in out and err, and compares its status, its standard error and, when
# CHECK_OUTPUT is yes, its standard output (both printf formats).
run_and_compare() {
  local name=$1 status=$2 check_output=$3 stdout=$4 stderr=$5
  shift 5
  cases=$((cases + 1))
  local got=0
  "$tool" "$@" >out 2>err || got=$?
  # shellcheck disable=SC2059
  printf "$stdout" >out.expected
  # shellcheck disable=SC2059
  printf "$stderr" >err.expected
  if [ "$got" -ne "$status" ] || ! cmp -s err err.expected ||
    { [ "$check_output" = yes ] && ! cmp -s out out.expected; }; then
    failed "$name: status $got (expected $status)"
    if [ "$check_output" = yes ]; then
      show "standard output" out out.expected
    fi
    show "standard error" err err.expected
  fi
}

# expect NAME STATUS STDERR ARGS...: the tool's status and standard error; its standard output
# is left in out for further checks.
expect() {
  local name=$1 status=$2 stderr=$3
  shift 3
  run_and_compare "$name" "$status" no '' "$stderr" "$@"
}

# expect_output NAME STATUS STDOUT STDERR ARGS...: the tool's status and both of its streams.
expect_output() {
  local name=$1 status=$2 stdout=$3 stderr=$4
  shift 4
  run_and_compare "$name" "$status" yes "$stdout" "$stderr" "$@"
}

# holds NAME COMMAND...: one more check, failed when COMMAND fails.
holds() {
  local name=$1
  shift
  cases=$((cases + 1))
  if ! "$@"; then
    failed "$name"
  fi
}

# finish: the counts, and the script's status.
finish() {
  echo "$((cases - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
