#!/usr/bin/env python3
"""Writes the table set of a{n}, a chain of n states, as the rule compiler lays it out: each chain
state owns the one entry it differs from the jam state in. With n = 32762 the jam state is 32767,
the most 16-bit entries hold. A third argument breaks the set: "cycle" makes two default chains
lead into each other, "class0" sends class 0 from one chain state to the jam state.

usage: longest_chain.py NAME N [cycle|class0]"""
import sys
name, n = sys.argv[1], int(sys.argv[2])
fault = sys.argv[3] if len(sys.argv) > 3 else ""
last = n + 4; jam = last + 1
base = [0]*(jam+1); deff = [0]*(jam+1)
size = (n + 3 - 1) + 3
nxt = [jam]*size; chk = [jam]*size
nxt[0] = 3
base[1] = 2; deff[1] = jam; nxt[3] = 4; chk[3] = 1; nxt[4] = 5; chk[4] = 1
base[2] = 1; deff[2] = 1
base[3] = 5; deff[3] = jam; nxt[5] = jam; chk[5] = 3
base[4] = 0; deff[4] = jam
for k in range(5, last):
    base[k] = k - 1; deff[k] = jam; nxt[k+1] = k + 1; chk[k+1] = k
base[last] = 0; deff[last] = jam
if fault == "cycle":
    deff[6], deff[7] = 7, 6
elif fault == "class0":
    base[6] = size - 3; nxt[size - 3] = jam; chk[size - 3] = 6  # an entry of its own for class 0
acc = [0]*(jam+2); acclist = [0]
for s in range(1, jam+1):
    acc[s] = len(acclist)
    a = {3: 3, 4: 2, 5: 2, last: 1}.get(s)
    if a: acclist.append(a)
acc[jam+1] = len(acclist)
def arr(t, v): return "    static constexpr std::array<std::%s, %d> %s = {%s};\n" % (t, len(v[1]), v[0], ",".join(map(str, v[1])))
ec = [0] + [1]*255; ec[ord('a')] = 2
print("#include <array>\n#include <cstdint>\nstruct %s {" % name)
print("    static constexpr int num_rules = 2, num_classes = 3, last_state = %d, jam_state = %d, jam_base = 0, template_threshold = %d, nul_class = 1;" % (last, jam, jam+1))
for t, v in [("int32_t", ("yy_ec", ec)), ("int32_t", ("yy_meta", [0,1,2])), ("int16_t", ("yy_base", base)), ("int16_t", ("yy_def", deff)), ("int16_t", ("yy_nxt", nxt)), ("int16_t", ("yy_chk", chk)), ("int16_t", ("yy_accept", acc)), ("int16_t", ("yy_acclist", acclist)), ("int32_t", ("yy_rule_can_match_eol", [0,0,1]))]:
    sys.stdout.write(arr(t, v))
print("};")
