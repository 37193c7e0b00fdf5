#!/usr/bin/env bash
# The rules file's layout: where a pattern ends, comments after it, named definitions and
# case-insensitive rules, each case a rules file with the parse trees it must give (through
# --dump parse) or the one diagnostic and status it must end with.
#   rules_file_cases.sh <tablescan-rules>
# shellcheck source=tool_cases.sh
. "$(dirname "${BASH_SOURCE[0]}")/tool_cases.sh" "$@"

# reads NAME RULES TREES: the rules (printf format) give these trees (printf format), status 0.
# refused NAME RULES STDERR: the rules give this diagnostic, status 1, nothing on standard output.
reads() {
  # shellcheck disable=SC2059
  printf "$2" >r.rules
  expect_output "$1" 0 "$3" '' --dump parse r.rules
}
refused() {
  # shellcheck disable=SC2059
  printf "$2" >r.rules
  expect_output "$1" 1 '' "$3" --dump parse r.rules
}

# --- Where a pattern ends ----------------------------------------------------------------------
reads "comment after the pattern" 'plus  \\+   # the plus sign\n' 'rule 1 plus: +\n'
reads "comment right after a blank" 'a x #\n' 'rule 1 a: x\n'
reads "a '#' that starts the pattern" 'c #[^\\n]*\n' 'rule 1 c: (concat # (repeat 0 inf [\\x00-\\x09\\x0b-\\xff]))\n'
reads "blanks escaped, quoted, in a set" 'a \\ "b c"[ d]\t# four blanks\n' \
  'rule 1 a: (concat (concat \\x20 (concat (concat b \\x20) c)) [\\x20d])\n'
reads "escaped quote inside a string" 'a "x\\" y" # c\n' 'rule 1 a: (concat (concat (concat x ") \\x20) y)\n'
reads "a ']' first and a class in a set" 'a [] [:blank:]x]\n' 'rule 1 a: [\\x09\\x20\\x5dx]\n'
reads "trailing blanks and a carriage return" 'a xy \t\r\n' 'rule 1 a: (concat x y)\n'
refused "the old way, with bare blanks" 'a x\nb if then\n' \
  "r.rules:2:6: text after the pattern: a blank ends a pattern, so write a blank inside one as '\\\\ ', '\" \"' or '[ ]'; after the pattern only a '#' comment may follow\n"
refused "a comment without its '#'" 'plus \\+   the plus sign\n' \
  "r.rules:1:11: text after the pattern: a blank ends a pattern, so write a blank inside one as '\\\\ ', '\" \"' or '[ ]'; after the pattern only a '#' comment may follow\n"
refused "an open set runs to the end" 'a [a b\n' "r.rules:1:3: unmatched '['\n"

# --- Named definitions ---------------------------------------------------------------------------
reads "definitions used in definitions and rules" \
  '%%define digit [0-9]  # a comment\n%%define int {digit}+\n\nnum {int}(\\.{int})?\n' \
  'rule 1 num: (concat (repeat 1 inf [0-9]) (repeat 0 1 (concat . (repeat 1 inf [0-9]))))\n'
reads "a definition is one group" '%%define ab a|b\nx {ab}c\n' 'rule 1 x: (concat (or a b) c)\n'
refused "fault inside a definition" '# c\n%%define d [0-9\nx {d}\n' "r.rules:2:11: unmatched '['\n"
refused "used before its definition" '%%define a {b}\n%%define b x\nr {a}\n' \
  'r.rules:1:11: {name} is defined only after this use: move its definition before it\n'
refused "a cycle" '%%define a x|{a}\nr {a}\n' \
  'r.rules:1:13: a definition uses itself: definitions may use only those before them, so no cycle\n'
refused "no such definition" '%%define a x\nr y{b}\n' \
  'r.rules:2:4: {name} names no definition: define it before the patterns that use it\n'
refused "defined twice" '%%define a x\n%%define a y\n' \
  "r.rules:2:1: definition 'a' is defined twice, first on line 1\n"
refused "a definition after a rule" 'r x\n%%define a y\n' \
  'r.rules:2:1: definitions go before the first rule (line 1)\n'
refused "a definition without a pattern" '%%define a\n' \
  'r.rules:1:1: a definition needs a name and a pattern: %%define digit [0-9]\n'
refused "a definition's name" '%%define 9a x\n' \
  "r.rules:1:1: definition name '9a' is not a letter or '_' followed by letters, digits or '_'\n"
refused "unknown directive" '%%option x\n' \
  "r.rules:1:1: unknown directive '%%option': the directives are %%define, %%inclusive, %%exclusive, %%end-of-input and %%utf8\n"

# --- Letters of either case --------------------------------------------------------------------
reads "a whole rule" 'kw (?i)nil\n' 'rule 1 kw: (concat (concat [Nn] [Ii]) [Ll])\n'
reads "a group, a definition inside it, a negated set" '%%define w on\nx (?i:{w}[^a])z\n' \
  'rule 1 x: (concat (concat (concat [Oo] [Nn]) [\\x00-@B-`b-\\xff]) z)\n'

# --- Start conditions ----------------------------------------------------------------------------
reads "conditions and lists" '%%exclusive s t\n%%inclusive u\n<s,t>a x\n<*> b y\nc z\n' \
  'rule 1 a: x\nrule 2 b: y\nrule 3 c: z\n'
refused "an undeclared condition" '%%exclusive s\n<s,q>a x\n' \
  "r.rules:2:1: no condition is named 'q': declare it with %%inclusive or %%exclusive\n"
refused "an open list" '%%exclusive s\n<s a x\n' \
  "r.rules:2:1: a list of conditions is closed by '>': <a,b>name pattern\n"
refused "declared after a rule" 'a x\n%%exclusive s\n' \
  'r.rules:2:1: start conditions are declared before the first rule (line 1)\n'
refused "declared twice" '%%exclusive s\n%%inclusive s\n' \
  "r.rules:2:1: condition 's' is declared twice (or is 'initial')\n"
refused "two end-of-input rules" '%%exclusive s\n%%end-of-input s e\n%%end-of-input s f\n' \
  "r.rules:3:1: condition 's' has an end-of-input rule already, on line 2\n"
refused "end of input in no condition" '%%end-of-input s e\n' \
  "r.rules:1:1: no condition is named 's': declare it with %%inclusive or %%exclusive\n"
refused "an end-of-input rule named as a rule" '%%end-of-input initial a\na x\n' \
  "r.rules:2:1: rule name 'a' is used twice, first on line 1\n"

# The header's constants: each condition's number, the end-of-file action n + 2 + c.
printf '%%exclusive s\n%%end-of-input s open_s\n<s>a x\nb y\n' >r.rules
"$tool" --type t r.rules >t.hpp
for line in '    static constexpr int open_s = 6;' '        static constexpr int s = 1;' \
  '        static constexpr int initial = 0;' '    static constexpr int num_conditions = 2;'; do
  holds "the header holds: $line" grep -qxF -- "$line" t.hpp
done
# Without declared conditions there is one, which scanner objects check conditions against.
printf 'a x\n' >r.rules
"$tool" --type t r.rules >t.hpp
holds "the header of one condition says so" \
  grep -qxF -- '    static constexpr int num_conditions = 1;' t.hpp

finish
