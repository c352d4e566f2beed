#!/usr/bin/python3
"""Typesets the user manual tools/data/manual/manual.md into data/NORIX_Manual.pdf,
the file that Help > Manual opens.

  /usr/bin/python3 tools/data/make_manual.py

The source is a small subset of Markdown: "# " the title, "## " a section,
"- " an item of a list, blank lines between paragraphs, `code` in
backquotes (set in a monospaced face). Pages are A4, set with matplotlib's
PDF backend (python3-matplotlib) in the DejaVu fonts. The PDF is committed;
the build never remakes it. Its dates are fixed, so the same source gives
the same bytes.
"""
import os
import re

import matplotlib

matplotlib.use("pdf")
from matplotlib.backends.backend_pdf import PdfPages  # noqa: E402
from matplotlib.font_manager import FontProperties  # noqa: E402
from matplotlib.textpath import TextToPath  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402

MEASURE = TextToPath()

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCE = os.path.join(ROOT, "tools", "data", "manual", "manual.md")
TARGET = os.path.join(ROOT, "data", "NORIX_Manual.pdf")

WIDTH, HEIGHT = 8.27, 11.69  # A4 in inches
MARGIN = 0.9
LINE = 0.205  # inches per line of body text
BODY = 10.5


def blocks(text):
    """(kind, text) for the title, sections, paragraphs and items."""
    out, para = [], []

    def flush():
        if para:
            out.append(("para", " ".join(para)))
            para.clear()

    for line in text.splitlines():
        s = line.strip()
        if not s:
            flush()
        elif s.startswith("## "):
            flush()
            out.append(("section", s[3:]))
        elif s.startswith("# "):
            flush()
            out.append(("title", s[2:]))
        elif s.startswith("- "):
            flush()
            out.append(("item", s[2:]))
        else:
            para.append(s)
    flush()
    return out


def pieces(s):
    """(text, monospaced) pieces of a line: backquoted words are code."""
    return [(p[1:-1], True) if p.startswith("`") else (p, False)
            for p in re.split(r"(`[^`]*`)", s) if p]


def width(s, size, weight="normal", family="DejaVu Sans"):
    """The width in inches of a line as Pages.text sets it."""
    total = 0.0
    for word, mono in pieces(s):
        prop = FontProperties(family="DejaVu Sans Mono" if mono else family, weight=weight,
                              size=size)
        w, _, _ = MEASURE.get_text_width_height_descent(word.replace(" ", "\u00a0"), prop,
                                                        ismath=False)
        total += w / 72.0
    return total


def wrap(s, room, size):
    """Lines of s no wider than room inches, broken at blanks outside code."""
    words = re.findall(r"`[^`]*`[^\s`]*|\S+", s)
    lines, line = [], ""
    for w in words:
        candidate = w if not line else line + " " + w
        if line and width(candidate, size) > room:
            lines.append(line)
            line = w
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines


class Pages:
    def __init__(self, pdf):
        self.pdf = pdf
        self.fig = None
        self.number = 0
        self.new_page()

    def new_page(self):
        if self.fig:
            self.finish()
        self.number += 1
        self.fig = plt.figure(figsize=(WIDTH, HEIGHT))
        self.y = HEIGHT - MARGIN

    def finish(self):
        self.fig.text(WIDTH / 2 / WIDTH, 0.45 / HEIGHT, str(self.number), ha="center",
                      fontsize=9, family="DejaVu Sans")
        self.pdf.savefig(self.fig)
        plt.close(self.fig)
        self.fig = None

    def room(self, lines):
        if self.y - lines * LINE < MARGIN:
            self.new_page()

    def text(self, x, s, size, weight="normal", family="DejaVu Sans"):
        # Backquoted words in the monospaced face: the line is set piece by
        # piece from the left.
        pos = x
        for word, mono in pieces(s):
            face = "DejaVu Sans Mono" if mono else family
            self.fig.text(pos / WIDTH, self.y / HEIGHT, word, fontsize=size, weight=weight,
                          va="top", family=face)
            pos += width("`%s`" % word if mono else word, size, weight, family)

    def paragraph(self, s, indent=0.0, bullet=False):
        lines = wrap(s, WIDTH - 2 * MARGIN - indent, BODY)
        self.room(len(lines))
        for i, line in enumerate(lines):
            if bullet and i == 0:
                self.text(MARGIN + indent - 0.2, "\u2022", BODY)
            self.text(MARGIN + indent, line, BODY)
            self.y -= LINE
        self.y -= LINE * 0.45


def main():
    with open(SOURCE, encoding="utf-8") as f:
        content = blocks(f.read())
    with PdfPages(TARGET, metadata={"Title": "NORIX manual", "Creator": "tools/data/make_manual.py",
                                    "CreationDate": None, "ModDate": None}) as pdf:
        pages = Pages(pdf)
        for kind, s in content:
            if kind == "title":
                pages.text(MARGIN, s, 24, weight="bold")
                pages.y -= 0.6
            elif kind == "section":
                pages.room(4)
                pages.y -= 0.12
                pages.text(MARGIN, s, 14, weight="bold")
                pages.y -= 0.36
            elif kind == "item":
                pages.paragraph(s, indent=0.3, bullet=True)
            else:
                pages.paragraph(s)
        pages.finish()


if __name__ == "__main__":
    main()
