#!/usr/bin/python3
"""Lists the reads of numbers from file text that bypass the number-word rule.

Usage: check_number_reads.py [SOURCE_DIR]

The rule: every reader of a file takes a number only when the whole word (or
the whole fixed field) is one, by the functions of core/util/NumberWords.h
(IsNumberWord, ReadNumberWord, ReadDecimalNumber, IsIntegerWord,
ReadIntegerWord, WordsAreNumbers) and the helpers built on them
(core/util/LineNumbers.h, TextScanner's Number and Integer). The C and C++
conversions take a number's prefix and more: "%lf" reads 2.0 from "2.0.7"
and 5.0 from "5.0abc", strtod takes "0x1p2", "inf" and "nan", and sscanf
stops at the first word that is no number and leaves the rest of its fields
as they were. A reader that uses them reads a damaged file as a good one.

Scope: the file readers, that is every source and header file of the
folders core/formats, core/volume and core/diffraction, and the native-file
reader core/document/Native*, under src/ and include/. Outside it: the
number-word functions themselves (core/util), the command and request text
a user types (core/commands, core/scene), and the program's own settings,
style and data tables read elsewhere (core/document/Settings, StyleFile,
core/model).

What counts as a hit, outside comments:
- a call of strtod, strtof, strtold, atof, atoi, atol, atoll, strtol,
  strtoll, strtoul, strtoull, std::stod and its kin (stof, stold, stoi,
  stol, stoll, stoul, stoull) or from_chars;
- a call of sscanf, fscanf, scanf or vsscanf whose format holds a numeric
  conversion (%d, %i, %u, %f, %e, %g, %a, %x, %o, %n excepted, with any
  flags, width or length: "%lf", "%*d", "%10ld"), or whose format is no
  string literal; "%s" and "%c" alone read words and are no hit;
- `>>` from a stream that the file declares (istringstream, stringstream,
  ifstream, istream) into anything that the file does not declare as a
  std::string.

ALLOWED below names the uses that read no file text or read it safely (the
check cannot tell them apart), each with the kind of reason that makes it
safe (SAFE_KINDS) and the reason in words; an entry matches the hits of its
file whose line holds its snippet. An entry that matches nothing is printed
as a note, not a fault (the use may have gone since). The entries are
checked too, so that one added for a reader does not hide its reads: an
entry without a known kind or without its reason is a fault; the kinds that
say the text is the program's own ("own-text", "shipped") hold only in the
files of writers (a name with "Write"); and no entry allows a scanf
conversion of a number, which takes a number's prefix whatever the text is.

Prints one line per hit ("path:line: text") and exits 1 when there is any,
0 otherwise. Python standard library only.
"""
import os
import re
import sys

SCOPE = [
    ("src/core/formats", ""),
    ("src/core/volume", ""),
    ("src/core/diffraction", ""),
    ("src/core/document", "Native"),
    ("include/core/formats", ""),
    ("include/core/volume", ""),
    ("include/core/diffraction", ""),
    ("include/core/document", "Native"),
]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")

# The kinds of reason that make a conversion safe.
SAFE_KINDS = {
    "own-text": "the text is what the program itself has just written, not a file read in",
    "shipped": "the text is the program's own shipped data, not a file read in",
    "checked": "the span was first checked to be a whole number of the format's grammar, "
               "and the conversion takes all of it",
}
# The kinds that say the text is no file's: they hold only in a writer's files.
OWN_KINDS = ("own-text", "shipped")
# A reason says in words why: at least this many of them.
LEAST_REASON_WORDS = 4

# (path, snippet of the line, kind, reason): uses that read no file text or
# read it safely.
ALLOWED = [
    ("src/core/formats/ShelxWrite.cpp", "std::strtod(buf, nullptr)", "own-text",
     "the writer reads back the occupancy it has just printed itself, to choose its digits"),
    ("src/core/formats/StructureText.cpp", "std::strtol(d, nullptr, 10)", "checked",
     "the running number of a label the program stores, from its first digit 1 to 9; no number field"),
    ("src/core/formats/PdbElements.cpp", "std::atoi(word.c_str())", "checked",
     "the word was checked to be digits only (an element number); the conversion takes all of it"),
    ("src/core/formats/KelmorWrite.cpp", "std::strtol(p, &end, 10)", "shipped",
     "the writer fills the shipped template, the program's own data, not a file read in"),
    ("src/core/formats/KelmorWrite.cpp", "std::strtof(word.c_str(), &end)", "shipped",
     "the writer fills the shipped template, the program's own data, not a file read in"),
    # The CIF reader checks the grammar of a CIF number itself (sign, digits
    # with one point, exponent, an uncertainty in parentheses, a fraction)
    # and converts only the span it checked, refusing a value that is not
    # finite: the same rule, with the CIF forms the number words lack.
    ("src/core/formats/CifSymmetry.cpp", "auto r = std::from_chars(text.data(), text.data() + text.size(), v);",
     "checked", "a whole integer: the conversion must take the whole trimmed value, else the value is refused"),
    ("src/core/formats/CifSymmetry.cpp", "std::from_chars(text.data() + e, text.data() + text.size(), exponent);",
     "checked", "the exponent digits of a value already read, for the precision it was given with"),
    ("src/core/formats/CifSymmetry.cpp", "const auto r = std::from_chars(p, q, v, std::chars_format::general);",
     "checked", "the whole span must be taken and the value finite, else the word is no number"),
    ("src/core/formats/CifSymmetry.cpp", "return std::from_chars(p, c, v).ec == std::errc() ? c : p;",
     "checked", "a span of digits with at most one point, scanned first"),
    ("src/core/formats/CifValues.cpp", "auto r = std::from_chars(p, e, v, std::chars_format::general);",
     "checked", "the caller takes the value only when it ends the checked span, and only a finite one"),
    ("src/core/formats/CifValues.cpp", "auto r = std::from_chars(first, p, esd, std::chars_format::fixed);",
     "checked", "the digits of an uncertainty in parentheses, scanned first"),
    ("src/core/formats/CifValues.cpp", "auto r = std::from_chars(mantissa, mantissaEnd, v, std::chars_format::fixed);",
     "checked", "digits with at most one point, scanned first"),
]

CONVERSIONS = ("strtod", "strtof", "strtold", "atof", "atoi", "atol", "atoll", "strtol", "strtoll",
               "strtoul", "strtoull", "stod", "stof", "stold", "stoi", "stol", "stoll", "stoul",
               "stoull", "from_chars")
# A call of the C or C++ function itself, not a member or a function of
# another namespace of the same name (IO::scanf asks the user, not a file).
CONVERSION_RE = re.compile(r"(?<![\w.>:])(?:std\s*::\s*|::)?(" + "|".join(CONVERSIONS) + r")\s*\(")
SCANF_RE = re.compile(r"(?<![\w.>:])(?:std\s*::\s*|::)?(sscanf|fscanf|scanf|vsscanf)\s*\(")
# A conversion of scanf that reads a number.
NUMERIC_SPEC_RE = re.compile(r"%\*?\d*(?:hh|h|ll|l|L|j|z|t|q)?([diouxXeEfFgGaA])")
STRING_RE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
STREAM_DECL_RE = re.compile(
    r"\b(?:std\s*::\s*)?(?:istringstream|stringstream|ifstream|istream|basic_istream<[^>]*>)\s*&?\s*(\w+)")
STRING_DECL_RE = re.compile(r"\b(?:std\s*::\s*)?(?:string|std::string)\s*&?\s*(\w+)")
EXTRACT_RE = re.compile(r"\b(\w+)((?:\s*>>\s*[\w.\[\]]+(?:\s*\([^()]*\))?)+)")


def strip_comments(text):
    """The text with comments blanked (line breaks kept); strings and
    character literals are kept as they are."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def blank_strings(code):
    """The code with the insides of string and character literals blanked
    (the same length, so offsets still match)."""
    return re.sub(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'',
                  lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1], code)


def call_arguments(text, open_paren):
    """The text between the parenthesis at open_paren and its match."""
    depth, i = 0, open_paren
    while i < len(text):
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
        i += 1
    return text[open_paren + 1:]


def split_arguments(args):
    """Top-level comma-separated arguments."""
    parts, depth, cur, i = [], 0, [], 0
    while i < len(args):
        c = args[i]
        if c in "\"'":
            j = i + 1
            while j < len(args) and args[j] != c:
                j += 2 if args[j] == "\\" else 1
            cur.append(args[i:j + 1])
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "," and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(c)
        i += 1
    parts.append("".join(cur))
    return [p.strip() for p in parts]


def scanf_reads_number(name, args):
    """Whether a scanf call with these arguments reads a number."""
    parts = split_arguments(args)
    index = 0 if name == "scanf" else 1
    if index >= len(parts):
        return True
    literals = STRING_RE.findall(parts[index])
    if not literals or STRING_RE.sub("", parts[index]).strip():
        return True  # no literal format: it cannot be told
    fmt = "".join(literals).replace("%%", "")
    return bool(NUMERIC_SPEC_RE.search(fmt))


def hits_in(text):
    """(line, what) for every read of a number in the text of one file."""
    code = strip_comments(text)
    plain = blank_strings(code)  # names are looked for outside literals
    line_of = lambda pos: code.count("\n", 0, pos) + 1
    found = []
    for m in CONVERSION_RE.finditer(plain):
        found.append((line_of(m.start()), m.group(1)))
    for m in SCANF_RE.finditer(plain):
        args = call_arguments(code, m.end() - 1)
        if scanf_reads_number(m.group(1), args):
            found.append((line_of(m.start()), m.group(1)))
    streams = set(STREAM_DECL_RE.findall(plain))
    strings = set(STRING_DECL_RE.findall(plain))
    if streams:
        for m in EXTRACT_RE.finditer(plain):
            if m.group(1) not in streams:
                continue
            targets = [t.strip() for t in m.group(2).split(">>") if t.strip()]
            if any(t not in strings for t in targets):
                found.append((line_of(m.start()), ">>"))
    return sorted(set(found))


def scoped_files(root):
    for folder, prefix in SCOPE:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES) and name.startswith(prefix):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def entry_faults(allowed):
    """What is wrong with the allow-list's entries themselves: an entry
    without a known kind of reason or without its reason in words, or one
    that says the text is the program's own in a file that is no writer's."""
    faults = []
    for path, snippet, kind, reason in allowed:
        name = "%s: %s" % (path, snippet)
        if kind not in SAFE_KINDS:
            faults.append("the allowed use %s names no known kind of reason (%s): %r" %
                          (name, ", ".join(sorted(SAFE_KINDS)), kind))
        if len(reason.split()) < LEAST_REASON_WORDS:
            faults.append("the allowed use %s does not say what makes it safe: %r" % (name, reason))
        if kind in OWN_KINDS and "Write" not in os.path.basename(path):
            faults.append("the allowed use %s says the text is the program's own (%s), but %s is no "
                          "writer's file: a reader's text comes from a file" % (name, kind, path))
    return faults


def check(root, allowed):
    """(exit code, lines to print) of the check of the tree at root with the
    allow-list `allowed`."""
    faults, notes, used, seen = entry_faults(allowed), [], set(), set()
    for rel, path in scoped_files(root):
        seen.add(rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.split("\n")
        for line, what in hits_in(text):
            source = lines[line - 1] if line - 1 < len(lines) else ""
            allowed_here = [k for k, (p, snippet, _, _) in enumerate(allowed) if p == rel and snippet in source]
            used.update(allowed_here)
            if allowed_here and what in ("sscanf", "fscanf", "scanf", "vsscanf"):
                faults.append("%s:%d: %s reads a number's prefix; no allowed use makes it safe: %s" %
                              (rel, line, what, source.strip()))
                continue
            if allowed_here:
                continue
            faults.append("%s:%d: %s reads a number outside the number-word rule: %s" %
                          (rel, line, what, source.strip()))
    for k, (p, snippet, _, _) in enumerate(allowed):
        if k not in used and p in seen:
            notes.append("note: the allowed use %s: %s matches nothing" % (p, snippet))
    return (1 if faults else 0), notes + faults


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    code, lines = check(root, ALLOWED)
    for line in lines:
        print(line)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
