#!/usr/bin/python3
"""Tests of check_number_reads.py on small trees written into a temporary folder."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_number_reads.py")
_spec = importlib.util.spec_from_file_location("check_number_reads", CHECKER)
checker = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(checker)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


class CheckNumberReads(unittest.TestCase):
    def test_reads_outside_the_rule_are_listed_with_their_line(self):
        cases = [
            'std::sscanf(line, "%lf %lf", &a, &b);',
            'sscanf(line, "%*d %s", word);',
            'std::sscanf(line, "%10ld", &n);',
            'std::fscanf(f, " %hhu\\n", &c);',
            'std::sscanf(line, format, &a);',  # a format that cannot be told
            'const double v = std::strtod(p, &end);',
            'long n = strtol(p, nullptr, 10);',
            'int k = std::atoi(w.c_str());',
            'float f = std::stof(word);',
            'auto r = std::from_chars(p, e, v);',
            'std::istringstream in(line);\ndouble d;\nin >> d;',
        ]
        for code in cases:
            with self.subTest(code=code):
                text = "// a reader\n#include <cstdio>\nvoid f() {\n" + code + "\n}\n"
                rc, out = run({"src/core/volume/Reader.cpp": text})
                self.assertEqual(rc, 1, out)
                self.assertIn("src/core/volume/Reader.cpp:", out)
                line = 4 + code.count("\n") if ">>" in code else 4
                self.assertIn("Reader.cpp:%d:" % line, out)

    def test_reads_of_words_comments_and_other_functions_pass(self):
        code = (
            'void f() {\n'
            '  std::sscanf(line, "%255s %c", word, &c);  // words only\n'
            '  std::sscanf(line, "100%% %s", word);\n'
            '  // std::strtod(p, nullptr) in a comment\n'
            '  /* atoi(x) */ const char *t = "strtod(p)";\n'
            '  IO::scanf(prompt, "%f", &v);\n'
            '  n = scanner.stoi(3);\n'
            '  std::istringstream in(line);\n'
            '  std::string w;\n'
            '  in >> w;\n'
            '  int x = a >> 2;\n'
            '}\n')
        rc, out = run({"src/core/formats/Reader.cpp": code})
        self.assertEqual(rc, 0, out)

    def test_scope_is_the_readers_folders(self):
        read = 'void f() { double v = std::strtod(p, nullptr); }\n'
        inside = ["src/core/formats/A.cpp", "src/core/diffraction/B.cpp", "src/core/volume/C.cpp",
                  "src/core/document/NativeRead.cpp", "include/core/volume/D.h"]
        outside = ["src/core/util/NumberWords.cpp", "src/core/document/Settings.cpp",
                   "src/core/commands/Batch.cpp", "src/core/scene/VolumeLoad.cpp", "src/core/formats/notes.txt"]
        for rel in inside:
            with self.subTest(rel=rel):
                self.assertEqual(run({rel: read})[0], 1)
        for rel in outside:
            with self.subTest(rel=rel):
                self.assertEqual(run({rel: read}), (0, ""))

    def test_allowed_uses_pass_and_only_on_their_line(self):
        allowed = "    const double back = std::strtod(buf, nullptr) * nOps;\n"
        rc, out = run({"src/core/formats/ShelxWrite.cpp": "void f() {\n" + allowed + "}\n"})
        self.assertEqual(rc, 0, out)
        rc, out = run({"src/core/formats/ShelxWrite.cpp":
                       "void f() {\n" + allowed + "  x = std::strtod(field, nullptr);\n}\n"})
        self.assertEqual(rc, 1, out)
        self.assertIn("ShelxWrite.cpp:3:", out)



def check_with(files, extra):
    """The check of a small tree with the allow-list and `extra` entries."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        code, lines = checker.check(root, checker.ALLOWED + extra)
        return code, "\n".join(lines)


class AllowList(unittest.TestCase):
    def test_each_entry_names_the_kind_and_the_words_of_what_makes_it_safe(self):
        self.assertEqual(checker.entry_faults(checker.ALLOWED), [])
        for path, snippet, kind, reason in checker.ALLOWED:
            with self.subTest(path=path, snippet=snippet):
                self.assertIn(kind, checker.SAFE_KINDS)
                self.assertGreaterEqual(len(reason.split()), checker.LEAST_REASON_WORDS)
                if kind in checker.OWN_KINDS:
                    self.assertIn("Write", os.path.basename(path))

    def test_a_read_planted_behind_a_new_entry_fails(self):
        reader = "src/core/formats/XyzRead.cpp"
        planted = {
            "scanf": 'void f(const char *line) {\n  std::sscanf(line, "%lf %lf", &a, &b);\n}\n',
            "strtod": 'void f(const char *p) {\n  const double v = std::strtod(p, nullptr);\n}\n',
        }
        cases = [
            # No reason makes a scanf conversion of a number safe.
            ("scanf", (reader, "std::sscanf(line", "checked", "the fields were checked to be numbers first")),
            # A reader's text is a file's, not the program's own.
            ("strtod", (reader, "std::strtod(p", "own-text", "the reader reads back what it has just printed")),
            ("strtod", (reader, "std::strtod(p", "shipped", "the program's own shipped data, not a file")),
            # A kind that names no reason, or no reason in words.
            ("strtod", (reader, "std::strtod(p", "trusted", "this conversion is known to be safe here")),
            ("strtod", (reader, "std::strtod(p", "checked", "")),
            ("strtod", (reader, "std::strtod(p", "checked", "safe")),
        ]
        for read, entry in cases:
            with self.subTest(entry=entry):
                code, out = check_with({reader: planted[read]}, [entry])
                self.assertEqual(code, 1, out)
                self.assertIn(reader, out)
        # Without the entry, and with an entry whose reason holds, the
        # planted conversion is the only question.
        self.assertEqual(check_with({reader: planted["strtod"]}, [])[0], 1)
        good = (reader, "std::strtod(p", "checked", "the word was checked to be a decimal number first")
        self.assertEqual(check_with({reader: planted["strtod"]}, [good]), (0, ""))
        writer = ("src/core/formats/XyzWrite.cpp", "std::strtod(p", "own-text",
                  "the writer reads back the number it has just printed")
        self.assertEqual(check_with({writer[0]: planted["strtod"]}, [writer]), (0, ""))


if __name__ == "__main__":
    unittest.main()
