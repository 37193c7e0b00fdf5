#!/usr/bin/env python3
"""Holds lua_tokenize against Lua 5.4's own lexer (Debian's lua5.4 package).

For a valid chunk (the body files given, and the valid cases below): the tokenizer accepts it,
the chunk rebuilt from its tokens alone (numerals as written, strings from the values it
decoded, comments and blanks dropped) compiles to the same bytecode as the original under
luac5.4, and every numeral has the type and value that lua5.4 gives it. For a chunk whose one
fault is lexical (the invalid cases below): both refuse it, on the same line, with the same words.
Exits 77 where lua5.4 or luac5.4 is missing."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

VALID = [
    "x = 0x1e+1",            # 'e' is a hex digit, the '+' an operator
    "x = 1 .. 2",
    "x = a..b",
    "x = 3 - -2",
    "--[==x not long\nx = 1",
    "--[==[ long ]=] ]] ]===] ]==] x = 1",
    "x = [==[ ]=] ]] ]==]",
    "x = [[\r\nnewline pair skipped]]",
    "x = '\\z'",
    "x = \"\\u{0}\\u{80}\\u{800}\\u{10000}\\u{200000}\\u{4000000}\"",
    "x = 1--comment without a newline at the end",
    "x = 1 --[[ long comment at the end ]]",
    "return 0x.1, 0x1., 1e+1, 1E-1, 0xffp0",
]

# (chunk, what the tokenizer must say): each fault is lexical.
INVALID = [
    ("x = \"open\ny = 1", "unfinished string"),
    ("x = 'open", "unfinished string"),
    ("x = \"ends in a backslash\\", "unfinished string"),
    ("x = [[\nnever closed", "unfinished long string"),
    ("x = [==[ closed at another level ]=]", "unfinished long string"),
    ("x = 1\n--[[ never closed\n\n", "unfinished long comment"),
    ("x = 3x", "malformed number near '3x'"),
    ("x = 1..2", "malformed number near '1..2'"),
    ("x = 0x", "malformed number near '0x'"),
    ("x = 1e", "malformed number near '1e'"),
    ("x = 0xp1", "malformed number near '0xp1'"),
    ("x = .5.5", "malformed number near '.5.5'"),
    ("x = \"\\q\"", "invalid escape sequence"),
    ("x = \"\\256\"", "decimal escape too large"),
    ("x = \"\\xg0\"", "hexadecimal digit expected"),
    ("x = \"\\u{80000000}\"", "UTF-8 value too large"),
    ("x = 1\ny = 2 $ 3", "unexpected symbol near '$'"),
]


def tokenize(tokenizer, path):
    return subprocess.run([tokenizer, path], capture_output=True, text=True,
                          encoding="latin-1")


def listing(luac, path):
    """luac's listing of the chunk without its file name and line numbers."""
    out = subprocess.run([luac, "-l", "-l", "-o", os.devnull, path], capture_output=True,
                         text=True, encoding="latin-1")
    if out.returncode != 0:
        return "refused: " + out.stderr
    text = re.sub(r"<[^>]*:\d+,\d+>", "<>", out.stdout)
    text = re.sub(r"(at |for |; )0x[0-9a-f]+", r"\1 0x", text)
    return re.sub(r"\[\d+\]|\[-\]", "[]", text)


def rebuilt(tokens):
    """The chunk from the tokens alone, each on the line it was found on."""
    lines = {}
    for line, kind, *rest in tokens:
        if kind == "string":
            text = '"' + "".join("\\%d" % b for b in bytes.fromhex(rest[0])) + '"'
        else:
            text = rest[0]
        lines.setdefault(int(line), []).append(text)
    last = max(lines) if lines else 0
    return "\n".join(" ".join(lines.get(n, [])) for n in range(1, last + 1)) + "\n"


def check_valid(args, path, label):
    faults = []
    out = tokenize(args.tokenizer, path)
    if out.returncode != 0:
        return [f"{label}: refused by the tokenizer: {out.stderr.strip()}"]
    tokens = [line.split("\t") for line in out.stdout.splitlines()]
    again = os.path.join(args.work, "rebuilt.lua")
    with open(again, "w", encoding="latin-1", newline="") as f:
        f.write(rebuilt(tokens))
    original, tokens_only = listing(args.luac, path), listing(args.luac, again)
    if original != tokens_only:
        first = next(i for i, (a, b) in enumerate(zip(original.splitlines() + [""],
                                                      tokens_only.splitlines() + [""]))
                     if a != b)
        faults.append(f"{label}: the chunk rebuilt from the tokens compiles to other bytecode, "
                      f"from line {first + 1} of luac's listing: "
                      f"{original.splitlines()[first:first + 1]} against "
                      f"{tokens_only.splitlines()[first:first + 1]}")
    numbers = [t for t in tokens if t[1] in ("integer", "float")]
    if numbers:
        script = ["local bad = 0"]
        for line, kind, text, value in numbers:
            script.append(
                f'do local v = load("return {text}")() '
                f'local f = math.type(v) == "integer" and "%d" or "%a" '
                f'local got = math.type(v) .. " " .. string.format(f, v) '
                f'if got ~= "{kind} {value}" then bad = bad + 1 '
                f'print("line {line}: {text} is " .. got .. ", the tokenizer says {kind} {value}") end end')
        script.append("os.exit(bad == 0 and 0 or 1)")
        check = subprocess.run([args.lua, "-"], input="\n".join(script), capture_output=True,
                               text=True)
        if check.returncode != 0:
            faults.append(f"{label}: numerals: {check.stdout.strip()} {check.stderr.strip()}")
    return faults


def check_invalid(args, path, label, expected):
    out = tokenize(args.tokenizer, path)
    lua = subprocess.run([args.luac, "-p", path], capture_output=True, text=True,
                         encoding="latin-1")
    match = re.search(r":(\d+): (.*)$", lua.stderr.strip())
    if lua.returncode == 0 or match is None:
        return [f"{label}: luac accepts it: the case is wrong"]
    ours = out.stderr.strip().split("\t")
    if out.returncode != 1 or len(ours) != 3 or ours[1] != "error":
        return [f"{label}: the tokenizer does not refuse it: {out.stderr.strip()!r}"]
    faults = []
    if ours[0] != match.group(1):
        faults.append(f"{label}: line {ours[0]}, luac says line {match.group(1)}")
    if not match.group(2).startswith(ours[2]):
        faults.append(f"{label}: says {ours[2]!r}, luac says {match.group(2)!r}")
    if ours[2] != expected:
        faults.append(f"{label}: says {ours[2]!r}, the case expects {expected!r}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tokenizer", required=True)
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("--luac", default="luac5.4")
    parser.add_argument("--work", default=tempfile.gettempdir())
    parser.add_argument("bodies", nargs="*")
    args = parser.parse_args()
    for tool in ("lua", "luac"):
        found = shutil.which(getattr(args, tool))
        if found is None:
            print(f"{getattr(args, tool)} is not installed: the comparison with Lua is skipped")
            return 77
        setattr(args, tool, found)

    passed = failed = 0
    with tempfile.TemporaryDirectory(dir=args.work) as work:
        args.work = work
        case = os.path.join(work, "case.lua")
        checks = [(lambda body=body: check_valid(args, body, os.path.basename(body)))
                  for body in args.bodies]
        for i, chunk in enumerate(VALID):
            checks.append(lambda i=i, chunk=chunk: write(case, chunk) or
                          check_valid(args, case, f"valid case {i + 1} {chunk!r}"))
        for i, (chunk, expected) in enumerate(INVALID):
            checks.append(lambda i=i, chunk=chunk, expected=expected: write(case, chunk) or
                          check_invalid(args, case, f"invalid case {i + 1} {chunk!r}", expected))
        for check in checks:
            faults = check()
            for fault in faults:
                print(fault)
            passed += not faults
            failed += bool(faults)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def write(path, chunk):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(chunk)


if __name__ == "__main__":
    sys.exit(main())
