#!/usr/bin/env python3
"""c_tokenize on cases written for it: each case's bytes, read from standard input and from a
file, and from a file in pieces of 1, 2 and 3 bytes, must give exactly its listing (standard
error empty, status 0).

    tokenize_test.py --tokenizer PATH
    tokenize_test.py --tokenizer PATH --clang CLANG [--headers LIST] [FILE ...]

With --clang, the cases are instead compared with clang's lexer (compare_with_clang.py): each
must give clang's tokens but those marked as differing from them, whose differences
docs/c_tokenizer.md explains, which must still differ; the headers that LIST names and that
exist, and the FILEs, must give clang's tokens. Exits with 77 when CLANG cannot be run.
"""

import argparse
import errno
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_clang  # noqa: E402

LONG = 20000  # longer than the token text (8191 bytes) and the state stack (16386 entries)


def listing(*tokens):
    return b"".join(b"%d %s %s\n" % (line, kind.encode(), text) for line, kind, text in tokens)


# (name, input, expected listing, whether clang's lexer gives the same tokens)
CASES = [
    # Splices, anywhere.
    ("splice inside an identifier", b"ab\\\ncd ef\n",
     listing((1, "identifier", b"abcd"), (2, "identifier", b"ef")), True),
    ("splices inside a keyword and a number", b"in\\\nt x = 1\\\n2\\\n3;\n",
     listing((1, "kw_int", b"int"), (2, "identifier", b"x"), (2, "assign", b"="),
             (2, "decimal_integer", b"123"), (4, "semicolon", b";")), True),
    ("splices inside operators", b"a <\\\n<\\\n= b -\\\n> c\n",
     listing((1, "identifier", b"a"), (1, "shift_left_assign", b"<<="), (3, "identifier", b"b"),
             (3, "arrow", b"->"), (4, "identifier", b"c")), True),
    ("splices inside a string and character constants", b"\"ab\\\ncd\" 'x\\\ny' '\\\\\nn'\n",
     listing((1, "string_literal", b'"abcd"'), (2, "character_constant", b"'xy'"),
             (3, "character_constant", b"'\\\\n'")), True),
    ("splices inside both kinds of comment", b"// one\\\ntwo\nx /* a\\\n*/ y\n",
     listing((1, "line_comment", b"// onetwo"), (3, "identifier", b"x"),
             (3, "block_comment", b"/* a*/"), (4, "identifier", b"y")), True),
    ("a splice right before a token: the token starts on the line of its backslash",
     b"x\n\\\ny \\\n\\\nz\n",
     listing((1, "identifier", b"x"), (2, "identifier", b"y"), (3, "identifier", b"z")), True),
    ("splices between tokens in a macro definition", b"#define F(x) \\\n  ((x) \\\n + 1)\nF\n",
     listing((1, "hash", b"#"), (1, "identifier", b"define"), (1, "identifier", b"F"),
             (1, "left_paren", b"("), (1, "identifier", b"x"), (1, "right_paren", b")"),
             (2, "left_paren", b"("), (2, "left_paren", b"("), (2, "identifier", b"x"),
             (2, "right_paren", b")"), (3, "plus", b"+"), (3, "decimal_integer", b"1"),
             (3, "right_paren", b")"), (4, "identifier", b"F")), True),
    ("the backslash that a splice's removal puts before a newline stays", b"a \\\\\n\nb\n",
     listing((1, "identifier", b"a"), (1, "unexpected", b"\\\\"), (3, "identifier", b"b")),
     True),
    ("a splice at the end of input, and a lone backslash there", b"a\\\nb\\\n\\",
     listing((1, "identifier", b"ab"), (2, "unexpected", b"\\\\")), True),
    ("a backslash, a blank and a newline are no splice", b"a \\ \nb\n",
     listing((1, "identifier", b"a"), (1, "unexpected", b"\\\\"), (2, "identifier", b"b")),
     False),
    # Line ends.
    ("CR LF and a lone CR end a line, outside and inside a line comment",
     b"a\r\nb\rc // x\r\nd // y\re\r\n",
     listing((1, "identifier", b"a"), (2, "identifier", b"b"), (3, "identifier", b"c"),
             (3, "line_comment", b"// x"), (4, "identifier", b"d"), (4, "line_comment", b"// y"),
             (5, "identifier", b"e")), True),
    ("a splice over CR LF and over a lone CR", b"ab\\\r\ncd\\\ref\r\n",
     listing((1, "identifier", b"abcdef")), True),
    ("CR LF inside a block comment and before an unterminated string",
     b"/* a\r\nb */ \"open\r\nx\n",
     listing((1, "block_comment", b"/* a\\nb */"), (2, "unterminated_string", b'"open'),
             (3, "identifier", b"x")), True),
    # Identifiers.
    ("identifiers of XID_Start and XID_Continue characters, in UTF-8 and as universal "
     "character names, and with $",
     "café Ελλάδα 日本語 ǅx _é a\u0301b x· ª Ⅰ 々 ℘ \\u00e9t x\\U0001D400y a\\u0301 \\u3005x "
     "$x a$ in$t é$\\u00e9\n".encode(),
     listing(*[(1, "identifier", t.encode()) for t in
               ["café", "Ελλάδα", "日本語", "ǅx", "_é", "a\u0301b", "x·", "ª", "Ⅰ", "々", "℘"]],
             (1, "identifier", b"\\\\u00e9t"), (1, "identifier", b"x\\\\U0001D400y"),
             (1, "identifier", b"a\\\\u0301"), (1, "identifier", b"\\\\u3005x"),
             (1, "dollar_identifier", b"$x"), (1, "dollar_identifier", b"a$"),
             (1, "dollar_identifier", b"in$t"),
             (1, "dollar_identifier", "é$".encode() + b"\\\\u00e9")), True),
    ("a character that can start no identifier is a token of its own, in UTF-8 or as a "
     "universal character name", "\u0301z ×b \u00a0y \\u0301a \\u00d7b\n".encode(),
     listing((1, "other_character", "\u0301".encode()), (1, "identifier", b"z"),
             (1, "other_character", "×".encode()), (1, "identifier", b"b"),
             (1, "other_character", "\u00a0".encode()), (1, "identifier", b"y"),
             (1, "other_character", b"\\\\u0301"), (1, "identifier", b"a"),
             (1, "other_character", b"\\\\u00d7"), (1, "identifier", b"b")), True),
    # clang 14 takes C11's identifier characters in C, not XID's: more of them first, and every
    # character after the first.
    ("a character of C11's identifier ranges that is no XID_Start starts no identifier",
     "€uro ·x ٠x 😀 \\U0001F600\n".encode(),
     listing((1, "other_character", "€".encode()), (1, "identifier", b"uro"),
             (1, "other_character", "·".encode()), (1, "identifier", b"x"),
             (1, "other_character", "٠".encode()), (1, "identifier", b"x"),
             (1, "other_character", "😀".encode()), (1, "other_character", b"\\\\U0001F600")),
     False),
    ("a character that is no XID_Continue ends an identifier", "a×b x€ x\u200cy\n".encode(),
     listing((1, "identifier", b"a"), (1, "other_character", "×".encode()),
             (1, "identifier", b"b"), (1, "identifier", b"x"),
             (1, "other_character", "€".encode()), (1, "identifier", b"x"),
             (1, "other_character", "\u200c".encode()), (1, "identifier", b"y")), False),
    ("a universal character name that is no XID_Continue ends an identifier or a number, and "
     "what is left of it is a keyword or a constant as it may be",
     b"a\\u00d7b int\\u00d7 x$\\U0001F600 1\\u00d7 1\\u00e9\n",
     listing((1, "identifier", b"a"), (1, "other_character", b"\\\\u00d7"),
             (1, "identifier", b"b"), (1, "kw_int", b"int"),
             (1, "other_character", b"\\\\u00d7"), (1, "dollar_identifier", b"x$"),
             (1, "other_character", b"\\\\U0001F600"), (1, "decimal_integer", b"1"),
             (1, "other_character", b"\\\\u00d7"), (1, "pp_number", b"1\\\\u00e9")), False),
    ("bytes that are no well-formed UTF-8 are unexpected, one by one",
     b"a\xffb \xed\xa0\x80 \xc0\xaf \xe2\x82\n",
     listing((1, "identifier", b"a"), (1, "unexpected", b"\xff"), (1, "identifier", b"b"),
             (1, "unexpected", b"\xed"), (1, "unexpected", b"\xa0"), (1, "unexpected", b"\x80"),
             (1, "unexpected", b"\xc0"), (1, "unexpected", b"\xaf"), (1, "unexpected", b"\xe2"),
             (1, "unexpected", b"\x82")), True),
    ("a universal character name below U+00A0 or of a surrogate is no identifier",
     b"\\u0041 \\ud800 \\U00110000\n",
     listing((1, "unexpected", b"\\\\"), (1, "identifier", b"u0041"), (1, "unexpected", b"\\\\"),
             (1, "identifier", b"ud800"), (1, "unexpected", b"\\\\"),
             (1, "identifier", b"U00110000")), False),
    ("a UTF-8 character constant", b"u8'a'\n",
     listing((1, "character_constant", b"u8'a'")), False),
    ("a delimited universal character name is no identifier", b"\\u{e9}\n",
     listing((1, "unexpected", b"\\\\"), (1, "identifier", b"u"), (1, "left_brace", b"{"),
             (1, "identifier", b"e9"), (1, "right_brace", b"}")), False),
    # Preprocessing numbers.
    ("preprocessing numbers that are no constants, and constants",
     b"2.1.5 0x1e+1 123abc 1e+ 1.e+5 .5. 1'a 1_2 0x.p 1.. 0x1p-2 1'000 0b1'0 09\n",
     listing((1, "pp_number", b"2.1.5"), (1, "pp_number", b"0x1e+1"), (1, "pp_number", b"123abc"),
             (1, "pp_number", b"1e+"), (1, "decimal_floating", b"1.e+5"),
             (1, "pp_number", b".5."), (1, "pp_number", b"1'a"), (1, "pp_number", b"1_2"),
             (1, "pp_number", b"0x.p"), (1, "pp_number", b"1.."), (1, "hex_floating", b"0x1p-2"),
             (1, "decimal_integer", b"1'000"), (1, "binary_integer", b"0b1'0"),
             (1, "pp_number", b"09")), True),
    ("dots and numbers", b"..2 ... .... 1' 2'\n",
     listing((1, "dot", b"."), (1, "decimal_floating", b".2"), (1, "ellipsis", b"..."),
             (1, "ellipsis", b"..."), (1, "dot", b"."), (1, "decimal_integer", b"1"),
             (1, "character_constant", b"' 2'")), True),
    # Literals: unterminated and empty forms, escapes in the listing.
    ("unterminated and empty character constants and strings",
     b"'' L'' 'ab\n\"cd\nu8\"e\\\\\\\"\n#error don't\nx '\\",
     listing((1, "empty_character", b"''"), (1, "empty_character", b"L''"),
             (1, "unterminated_character", b"'ab"), (2, "unterminated_string", b'"cd'),
             (3, "unterminated_string", b'u8"e\\\\\\\\\\\\"'), (4, "hash", b"#"),
             (4, "identifier", b"error"), (4, "identifier", b"don"),
             (4, "unterminated_character", b"'t"), (5, "identifier", b"x"),
             (5, "unterminated_character", b"'\\\\")), True),
    ("control bytes, DEL and backslashes in the listing", b"\"a\tb\x01c\x7f\\\\\" x\x00y\n",
     listing((1, "string_literal", b'"a\\tb\\x01c\\x7f\\\\\\\\"'), (1, "identifier", b"x"),
             (1, "unexpected", b"\\x00"), (1, "identifier", b"y")), True),
    ("an unterminated block comment runs to the end of input", b"x /* a\nb",
     listing((1, "identifier", b"x"), (1, "unterminated_comment", b"/* a\\nb")), True),
    ("empty input", b"", b"", True),
]


def long_cases():
    """Tokens longer than the token text, each kind, with tokens after them; the line numbers
    after a long token with newlines; two in a row; one at the start and one at the end."""
    x = b"x" * LONG
    cases = []
    for name, token, kind, shown in [
            ("line comment", b"// " + x, "line_comment", None),
            ("string literal with a NUL byte", b'"' + x + b"\0" + x + b'"', "string_literal",
             b'"' + x + b"\\x00" + x + b'"'),
            ("string literal", b'"' + x + b'"', "string_literal", None),
            ("unterminated string", b'L"' + x, "unterminated_string", None),
            ("character constant", b"'" + x + b"'", "character_constant", None),
            ("identifier", b"i" + x, "identifier", None),
            ("identifier of 8191 bytes", b"j" * 8191, "identifier", None),
            ("identifier of 8192 bytes", b"j" * 8192, "identifier", None),
            ("number", b"1" * LONG + b"u", "decimal_integer", None),
            ("preprocessing number", b"1" * LONG + b".e+", "pp_number", None),
            ("block comment of many lines", b"/*" + b"a\n" * 5000 + b"*/", "block_comment",
             (b"/*" + b"a\\n" * 5000 + b"*/"))]:
        shown = token if shown is None else shown
        # A line comment and an unterminated string run to the end of their line.
        after = b"\n" if kind in ("line_comment", "unterminated_string") else b" "
        lines = token.count(b"\n") + after.count(b"\n")
        cases.append(("long %s" % name, b"a " + token + after + b"b\nc\n",
                      listing((1, "identifier", b"a"), (1, kind, shown),
                              (1 + lines, "identifier", b"b"), (2 + lines, "identifier", b"c")),
                      True))
    cases.append(("long extended identifier, cut before a universal character name",
                  b"$" + x + b"\\u00e9" + x + b"\\u00d7 b\n",
                  listing((1, "dollar_identifier", b"$" + x + b"\\\\u00e9" + x),
                          (1, "other_character", b"\\\\u00d7"), (1, "identifier", b"b")),
                  False))
    cases.append(("long blanks", b"a" + b" " * LONG + b"b\n",
                  listing((1, "identifier", b"a"), (1, "identifier", b"b")), True))
    cases.append(("long tokens in a row, at the start, with a splice, and at the end",
                  x + b"+" + b"/*" + x + b"\\\n*/" + b"\n// " + x + b"\\\n" + x + b"\n/*" + x,
                  listing((1, "identifier", x), (1, "plus", b"+"),
                          (1, "block_comment", b"/*" + x + b"*/"),
                          (3, "line_comment", b"// " + x + x),
                          (5, "unterminated_comment", b"/*" + x)), True))
    return cases


def window_cases():
    """Splices, line ends and a comment across the end of the first read of the default size."""
    lines = (b"x" * 99 + b"\n") * 655  # 65500 bytes
    pad = listing(*[(n, "identifier", b"x" * 99) for n in range(1, 656)])
    first = 65536 - len(lines) - 1  # the bytes before the read's last byte
    comment = b"/*" + b"c\n" * 70000 + b"*/"
    return [
        ("a splice across the end of a read", lines + b"y" * first + b"\\\nz\n",
         pad + listing((656, "identifier", b"y" * first + b"z")), True),
        ("CR LF across the end of a read", lines + b"y" * first + b"\r\nz\n",
         pad + listing((656, "identifier", b"y" * first), (657, "identifier", b"z")), True),
        ("a block comment over many windows", lines + comment + b" q\n",
         pad + listing((656, "block_comment", comment.replace(b"\n", b"\\n")),
                       (70656, "identifier", b"q")), True),
    ]


def run(tokenizer, data, work, from_file, piece=None):
    args = [tokenizer] + (["--piece", str(piece)] if piece else [])
    if from_file:
        path = os.path.join(work, "input.c")
        with open(path, "wb") as f:
            f.write(data)
        args.append(path)
    return subprocess.run(args, input=None if from_file else data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)


def expect_listings(args, cases, work):
    failures = 0
    for name, data, expected, _ in cases:
        # From standard input and from a file, and read in pieces of a few bytes, so that the ends
        # of reads and windows fall everywhere.
        for from_file, piece in ((False, None), (True, None), (True, 1), (True, 2), (True, 3)):
            r = run(args.tokenizer, data, work, from_file, piece)
            if r.returncode != 0 or r.stderr or r.stdout != expected:
                failures += 1
                print("FAIL: %s (%s): status %d, standard error %r\n  wrote    %r\n  expected %r"
                      % (name, "standard input" if not from_file else
                         "file, pieces of %s" % (piece or "the default size"), r.returncode,
                         r.stderr[:200], r.stdout[:300], expected[:300]))
    return failures


def expect_pieces_agree(args, work):
    """Line ends and splices at every offset from the ends of reads and windows: pieces of 1 to 9
    bytes must give the listing that one read gives."""
    ends = [b"\\\n", b"\\\r\n", b"\\\r", b"\r\n", b"\r", b"\n", b"\\ \n", b"\\\\\n\n"]
    data = b"".join(b"a" * (i % 5) + b"+" + ends[i % len(ends)] + b"b" * (i % 3) + b"\n"
                    for i in range(3 * len(ends) * 5))
    path = os.path.join(work, "pieces.c")
    with open(path, "wb") as f:
        f.write(data)
    whole = subprocess.run([args.tokenizer, path], capture_output=True, check=False)
    failures = 0
    for piece in range(1, 10):
        r = subprocess.run([args.tokenizer, "--piece", str(piece), path], capture_output=True,
                           check=False)
        if (r.returncode, r.stdout, r.stderr) != (whole.returncode, whole.stdout, whole.stderr):
            failures += 1
            print("FAIL: pieces of %d differ from one read: status %d, %r\n  wrote    %r\n"
                  "  one read %r" % (piece, r.returncode, r.stderr[:200], r.stdout[:300],
                                     whole.stdout[:300]))
    return failures


def expect_count(args, work):
    """--count on long tokens, splices and a universal character name: the tokens of each kind
    (an extended identifier without a $ counted as an identifier), and the bytes read."""
    data = b"int a\\\nb; // " + b"c" * LONG + b"\r\n\"s\" x caf\\u00e9\n"
    expected = (b"kw_int 1\nidentifier 3\nstring_literal 1\nline_comment 1\nsemicolon 1\n"
                b"blanks 4\nnewline 2\nbytes %d\n" % len(data))
    path = os.path.join(work, "count.c")
    with open(path, "wb") as f:
        f.write(data)
    r = subprocess.run([args.tokenizer, "--count", path], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=False)
    if r.returncode != 0 or r.stderr or r.stdout != expected:
        print("FAIL: --count: status %d, %r\n  wrote    %r\n  expected %r"
              % (r.returncode, r.stderr, r.stdout, expected))
        return 1
    return 0


def expect_read_error(args, work):
    """A FILE that cannot be read: its name and the system's reason, status 2, no listing."""
    r = subprocess.run([args.tokenizer, work], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       check=False)
    expected = ("%s: %s\n" % (work, os.strerror(errno.EISDIR))).encode()
    if r.returncode != 2 or r.stdout or r.stderr != expected:
        print("FAIL: a folder as FILE: status %d, %r, %r" % (r.returncode, r.stdout, r.stderr))
        return 1
    return 0


def against_clang(args, cases, work):
    if shutil.which(args.clang) is None:
        print("skipped: %s is not installed" % args.clang)
        return None
    failures = 0
    for i, (name, data, _, agrees) in enumerate(cases):
        path = os.path.join(work, "case%d.c" % i)
        with open(path, "wb") as f:
            f.write(data)
        found = compare_with_clang.compare(args, path)[1]
        if agrees:
            for line in found:
                failures += 1
                print("FAIL: %s: %s" % (name, line))
        elif not found:
            # A difference the docs explain has gone: they need to say so.
            failures += 1
            print("FAIL: %s: now the same as %s's tokens" % (name, args.clang))
    files = list(args.paths)
    if args.headers:
        with open(args.headers, encoding="utf-8") as listed:
            files += [line.strip() for line in listed
                      if line.strip() and not line.startswith("#") and os.path.isfile(line.strip())]
    for path in files:
        for line in compare_with_clang.compare(args, path)[1]:
            failures += 1
            print("FAIL: %s: %s" % (path, line))
    print("compared with %s: %d cases (%d of them known to differ), %d files"
          % (args.clang, len(cases), sum(not c[3] for c in cases), len(files)))
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tokenizer", required=True)
    ap.add_argument("--clang")
    ap.add_argument("--headers")
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()
    args.details = 1
    cases = CASES + long_cases() + window_cases()
    work = tempfile.mkdtemp(prefix="c_tokenize_test.")
    try:
        if args.clang:
            try:
                failures = against_clang(args, cases, work)
            except RuntimeError as e:
                print("FAIL: %s" % e)
                failures = 1
            if failures is None:
                return 77
        else:
            failures = (expect_listings(args, cases, work) + expect_pieces_agree(args, work)
                        + expect_count(args, work) + expect_read_error(args, work))
            print("%d cases" % len(cases))
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
