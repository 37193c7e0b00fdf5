#!/usr/bin/env bash
# tablescan-rules --dump: what each pass made of a small rules file, exactly; a fault after the
# pass still reported; the packed tables the same numbers the header holds; the option's errors.
#   dump_cases.sh <tablescan-rules>
# shellcheck source=tool_cases.sh
. "$(dirname "${BASH_SOURCE[0]}")/tool_cases.sh" "$@"

printf '# keywords first\nkw_if if\nid [a-z]+\n' >r.rules

expect_output "parse" 0 'rule 1 kw_if: (concat i f)
rule 2 id: (repeat 1 inf [a-z])
' '' --dump parse r.rules

expect_output "simplify" 0 'rules 2, positions 3 (repetitions written out), blocks 4
block 0: [\\x00-`{-\\xff]
block 1: [a-eghj-z]
block 2: f
block 3: i
' '' --dump simplify r.rules

expect_output "positions" 0 'positions 4, starting {0 2 3}
position 0: rule 1 kw_if i follow {1}
position 1: rule 1 kw_if f follow {} ends the rule
position 2: rule 2 id [a-z] follow {2} ends the rule
position 3: rule 3 (catch-all) [\\x00-\\xff] follow {} ends the rule
' '' --dump=positions --type t r.rules

expect_output "subsets" 0 'states 6 over 4 blocks
state 0 wins 0: block 0 -> 1 block 1 -> 2 block 2 -> 2 block 3 -> 3
state 1 wins 3:
state 2 wins 2: block 1 -> 4 block 2 -> 4 block 3 -> 4
state 3 wins 2: block 1 -> 4 block 2 -> 5 block 3 -> 4
state 4 wins 2: block 1 -> 4 block 2 -> 4 block 3 -> 4
state 5 wins 1: block 1 -> 4 block 2 -> 4 block 3 -> 4
' '' --dump subsets r.rules

# States 2 and 4 of the subsets are one state after minimising.
expect_output "minimise" 0 'states 5 over 4 columns; column of each block: 0 1 2 3
state 0 wins 0: column 0 -> 1 column 1 -> 2 column 2 -> 2 column 3 -> 3
state 1 wins 3:
state 2 wins 2: column 1 -> 2 column 2 -> 2 column 3 -> 2
state 3 wins 2: column 1 -> 2 column 2 -> 4 column 3 -> 2
state 4 wins 1: column 1 -> 2 column 2 -> 2 column 3 -> 2
' '' --dump minimise r.rules

expect_output "classes" 0 'classes 5, NUL class 1, last state 7, jam state 8
class 1: [\\x00-`{-\\xff]
class 2: [a-eghj-z]
class 3: f
class 4: i
state 1 wins 0: class 0 -> 3 class 1 -> 4 class 2 -> 5 class 3 -> 5 class 4 -> 6
state 2 wins 0: class 0 -> 3 class 1 -> 4 class 2 -> 5 class 3 -> 5 class 4 -> 6
state 3 wins 4:
state 4 wins 3 stops: class 0 -> 3
state 5 wins 2: class 0 -> 3 class 2 -> 5 class 3 -> 5 class 4 -> 5
state 6 wins 2: class 0 -> 3 class 2 -> 5 class 3 -> 7 class 4 -> 5
state 7 wins 1: class 0 -> 3 class 2 -> 5 class 3 -> 5 class 4 -> 5
state 8 wins 0: class 0 -> 3
' '' --dump classes r.rules

# The packed tables: each array the numbers of the header's array of that name.
"$tool" --dump compress r.rules >dump.txt
"$tool" --type t r.rules >t.hpp
for table in yy_ec yy_meta yy_rule_can_match_eol yy_base yy_def yy_nxt yy_chk yy_accept yy_acclist; do
  cases=$((cases + 1))
  from_dump=$(grep "^$table (" dump.txt | sed 's/^[^:]*: //')
  from_header=$(sed -n "/ $table = {/,/};/p" t.hpp | sed '1d;$d;s#//.*##' | tr -d ',\n' | tr -s ' ' | sed 's/^ //;s/ $//')
  if [ -z "$from_dump" ] || [ "$from_dump" != "$from_header" ]; then
    failed "compress: $table is '$from_dump' in the dump, '$from_header' in the header"
  fi
done

# A pass is printed even when a fault comes after it, and the fault is reported as ever.
printf 'id [a-z]+\nkw_if if\n' >late.rules
expect_output "fault after the pass" 1 'rule 1 id: (repeat 1 inf [a-z])
rule 2 kw_if: (concat i f)
' 'late.rules:2:7: can never win: every string it matches is matched by the earlier rule id (line 1)\n' \
  --dump parse late.rules
expect_output "no pass after the fault" 1 '' \
  'late.rules:2:7: can never win: every string it matches is matched by the earlier rule id (line 1)\n' \
  --dump minimise late.rules

usage='usage: tablescan-rules --type NAME [--output HEADER] FILE\n'
expect_output "unknown pass" 2 '' "tablescan-rules: unknown pass 'lex' for --dump: parse, simplify, positions, subsets, minimise, classes or compress\n$usage" --dump lex r.rules
expect_output "no pass" 2 '' "tablescan-rules: --dump needs a value\n$usage" r.rules --dump
expect_output "with --output" 2 '' "tablescan-rules: --dump prints to standard output: leave out --output\n$usage" --dump parse --output h.hpp r.rules

finish
