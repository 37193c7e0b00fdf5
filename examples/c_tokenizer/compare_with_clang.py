#!/usr/bin/env python3
"""Compares c_tokenize with clang's own lexer, token by token, on C files.

    compare_with_clang.py --tokenizer PATH [--clang clang] [--jobs N] [--details N]
                          [--every-file] [--headers LIST] [FILE_OR_FOLDER ...]

For each file (a folder stands for every *.h under it, or with --every-file every file under it;
--headers names a file that lists files, one a line, of which those that exist are taken), clang prints the raw tokens of the file as C
(-x c -std=c2x -Xclang -dump-raw-tokens), and c_tokenize its tokens. Both lists must hold the same
tokens: the same kind, the same text and the same line. clang's whitespace tokens are left out,
as c_tokenize leaves out blanks and newlines; its block comments are compared with their splices
removed and their line ends made newlines, as c_tokenize prints every token. Kinds are compared
through the table below; c_tokenize's unterminated and empty forms, other characters and
unexpected bytes are clang's "unknown". Files with the same bytes are compared once.

Prints one line for each file that differs, with its first difference (--details N: up to N
differences of each), and a summary; exits with 0 when every file agrees, 1 when one differs, 2
on a failure to run either program.
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys

PUNCTUATORS = {
    "ellipsis": "ellipsis", "shift_left_assign": "lesslessequal",
    "shift_right_assign": "greatergreaterequal", "arrow": "arrow", "increment": "plusplus",
    "decrement": "minusminus", "shift_left": "lessless", "shift_right": "greatergreater",
    "less_equal": "lessequal", "greater_equal": "greaterequal", "equal": "equalequal",
    "not_equal": "exclaimequal", "logical_and": "ampamp", "logical_or": "pipepipe",
    "multiply_assign": "starequal", "divide_assign": "slashequal", "modulo_assign": "percentequal",
    "add_assign": "plusequal", "subtract_assign": "minusequal", "and_assign": "ampequal",
    "xor_assign": "caretequal", "or_assign": "pipeequal", "hash_hash": "hashhash",
    "scope": "coloncolon", "left_bracket": "l_square", "right_bracket": "r_square",
    "left_paren": "l_paren", "right_paren": "r_paren", "left_brace": "l_brace",
    "right_brace": "r_brace", "dot": "period", "ampersand": "amp", "star": "star", "plus": "plus",
    "minus": "minus", "tilde": "tilde", "exclamation": "exclaim", "slash": "slash",
    "percent": "percent", "less": "less", "greater": "greater", "caret": "caret", "bar": "pipe",
    "question": "question", "colon": "colon", "semicolon": "semi", "assign": "equal",
    "comma": "comma", "hash": "hash",
}
NUMBERS = {"decimal_integer", "octal_integer", "hex_integer", "binary_integer",
           "decimal_floating", "hex_floating", "pp_number"}
UNKNOWN = {"unexpected", "other_character", "unterminated_character", "empty_character",
           "unterminated_string", "unterminated_comment"}
PREFIXES = {b"u8": "utf8_", b"u": "utf16_", b"U": "utf32_", b"L": "wide_", b"": ""}


def clang_kind(kind, text):
    """clang's kind for a token of c_tokenize's kind and text."""
    if kind.startswith("kw_") or kind in ("identifier", "dollar_identifier"):
        return "raw_identifier"
    if kind in NUMBERS:
        return "numeric_constant"
    if kind in UNKNOWN:
        return "unknown"
    if kind in ("block_comment", "line_comment"):
        return "comment"
    if kind in ("character_constant", "string_literal"):
        prefix = text[:text.index(b"'" if kind == "character_constant" else b'"')]
        return PREFIXES[prefix] + ("char_constant" if kind == "character_constant"
                                   else "string_literal")
    return PUNCTUATORS.get(kind, "?" + kind)


# One token of clang's dump: KIND 'TEXT', a tab, its flags, a tab and its location.
CLANG_TOKEN = re.compile(rb"([a-z_0-9]+) '(.*?)'\t((?: \[[A-Za-z]+(?:='.*?')?\])*)\t"
                         rb"Loc=<.*?:(\d+):\d+>\n", re.S)
SPLICE = re.compile(rb"\\(?:\r\n|\r|\n)")
LINE_END = re.compile(rb"\r\n?")


def text_as_scanned(text):
    return LINE_END.sub(b"\n", SPLICE.sub(b"", text))


def clang_tokens(clang, path):
    r = subprocess.run([clang, "-x", "c", "-std=c2x", "-w", "-fsyntax-only", "-Xclang",
                        "-dump-raw-tokens", path], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, check=False)
    dump, tokens, at = r.stderr, [], 0
    while at < len(dump):
        m = CLANG_TOKEN.match(dump, at)
        if m is None:
            raise RuntimeError("clang's dump of %s cannot be read at byte %d: %r"
                               % (path, at, dump[at:at + 80]))
        at = m.end()
        kind, text = m.group(1).decode(), text_as_scanned(m.group(2))
        if kind == "unknown" and text.strip(b" \t\n\v\f") == b"":
            continue
        tokens.append((int(m.group(4)), kind, text))
    return tokens


ESCAPE = re.compile(rb"\\(\\|n|t|x[0-9a-f]{2})")


def unescape(text):
    def one(m):
        e = m.group(1)
        return {b"\\": b"\\", b"n": b"\n", b"t": b"\t"}.get(e) or bytes([int(e[1:], 16)])
    return ESCAPE.sub(one, text)


def tokenizer_tokens(tokenizer, path):
    r = subprocess.run([tokenizer, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       check=False)
    if r.returncode != 0 or r.stderr:
        raise RuntimeError("%s %s: status %d, %s" % (tokenizer, path, r.returncode,
                                                      r.stderr.decode(errors="replace")))
    tokens = []
    for line in r.stdout.split(b"\n")[:-1]:
        number, kind, text = line.split(b" ", 2)
        text = unescape(text)
        tokens.append((int(number), clang_kind(kind.decode(), text), text))
    return tokens


def differences(ours, theirs, most):
    """Up to most differences between the two token lists, as lines."""
    found = []
    i = 0
    while i < max(len(ours), len(theirs)) and len(found) < most:
        a = ours[i] if i < len(ours) else None
        b = theirs[i] if i < len(theirs) else None
        if a != b:
            found.append("token %d: c_tokenize %s, clang %s" % (i + 1, show(a), show(b)))
            # Go on after the difference only when both have a token there and the next ones
            # agree again; otherwise one difference tells all.
            if a is None or b is None or ours[i + 1:i + 2] != theirs[i + 1:i + 2]:
                break
        i += 1
    return found


def show(token):
    if token is None:
        return "nothing"
    line, kind, text = token
    shown = text[:60].decode("utf-8", errors="backslashreplace")
    return "line %d %s %r%s" % (line, kind, shown, "..." if len(text) > 60 else "")


def compare(args, path):
    return path, differences(tokenizer_tokens(args.tokenizer, path),
                             clang_tokens(args.clang, path), args.details)


def files_of(args):
    paths = []
    for item in args.paths:
        if os.path.isdir(item):
            for root, dirs, files in os.walk(item):
                dirs.sort()
                paths += [os.path.join(root, f) for f in sorted(files)
                          if args.every_file or f.endswith(".h")]
        else:
            paths.append(item)
    if args.headers:
        with open(args.headers, encoding="utf-8") as listing:
            for line in listing:
                line = line.strip()
                if line and not line.startswith("#") and os.path.isfile(line):
                    paths.append(line)
    distinct, seen = [], set()
    for path in paths:
        if not os.path.isfile(path):
            continue
        try:
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).digest()
        except OSError:
            continue
        if digest not in seen:
            seen.add(digest)
            distinct.append(path)
    return distinct


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tokenizer", required=True)
    ap.add_argument("--clang", default="clang")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--details", type=int, default=1)
    ap.add_argument("--headers")
    ap.add_argument("--every-file", action="store_true")
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()
    paths = files_of(args)
    differing = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for path, found in pool.map(lambda p: compare(args, p), paths):
                if found:
                    differing += 1
                    for line in found:
                        print("%s: %s" % (path, line))
    except (RuntimeError, OSError) as e:
        print("compare_with_clang: %s" % e, file=sys.stderr)
        return 2
    print("%d files, %d agree, %d differ" % (len(paths), len(paths) - differing, differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
