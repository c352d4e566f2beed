#!/usr/bin/python3
"""Tests of check_layers.py on small trees written into a temporary folder."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")
README = ("# x\n\n## Layout\n\nLayers, lowest first: `core/util`, `base`, `core/math`,\n"
          "`core/model`, `gui/view`, `gui/style`, `gui/app`.\n\nMore text.\n")


def run(files, readme=README):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write(readme)
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


class CheckLayers(unittest.TestCase):
    def test_downward_includes_pass(self):
        code, out = run({
            "include/base/A.h": '#include "core/util/IO.h"\nclass A {};\n',
            "include/core/model/M.h": '#include "base/A.h"\n#include <vector>\n',
            "src/core/model/M.cpp": '#include "M.h"\n#include "core/model/M.h"\n',
            "src/gui/app/main.cpp": '#include "core/model/M.h"\n#include "gui/view/V.h"\n',
            "include/gui/view/V.h": '#include "core/model/M.h"\n',
        })
        self.assertEqual(code, 0, out)

    def test_upward_includes_fail(self):
        cases = [
            ("include/base/A.h", '#include "core/model/M.h"\n'),
            ("src/core/util/IO.cpp", '  #  include <base/A.h>\n'),
            ("src/core/math/V.cpp", '#include "../../gui/view/W.h"\n'),
            ("src/gui/view/V.cpp", '#include "gui/style/S.h"\n'),
            ("include/gui/style/S.h", '#include "../app/A.h"\n'),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                code, out = run({path: text, "src/gui/view/W.h": "", "include/core/model/M.h": "",
                                 "include/gui/style/S.h": "" if path != "include/gui/style/S.h" else text,
                                 "include/gui/app/A.h": "",
                                 "include/base/A.h": "" if path != "include/base/A.h" else text})
                self.assertEqual(code, 1, out)
                self.assertIn("a higher layer", out)

    def test_folder_missing_from_the_sentence_fails(self):
        code, out = run({"src/core/extra/E.cpp": "int e;\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("core/extra is not in the layer sentence", out)

    def test_gui_rooms_are_layers_and_every_file_lies_in_one(self):
        # A room includes rooms below it, never one above; a new room takes
        # its place in the sentence; a file left flat in gui/ is refused.
        self.assertEqual(run({"src/gui/style/D.cpp": '#include "gui/view/V.h"\n',
                              "include/gui/view/V.h": ""})[0], 0)
        code, out = run({"src/gui/view/V.cpp": '#include "gui/style/D.h"\n',
                         "include/gui/style/D.h": ""})
        self.assertEqual(code, 1, out)
        self.assertIn("gui/view includes gui/style/D.h from gui/style, a higher layer", out)
        code, out = run({"src/gui/extra/E.cpp": "int e;\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("gui/extra is not in the layer sentence", out)
        for path in ("src/gui/Flat.cpp", "include/gui/Flat.h"):
            with self.subTest(path=path):
                code, out = run({path: "int f;\n"})
                self.assertEqual(code, 1, out)
                self.assertIn("lies in no layer folder of gui/", out)

    def test_member_of_a_general_class_defined_above_fails(self):
        files = {
            "include/base/MatrixD.h": "class MatrixD : public Object {\n};\n",
            "include/core/model/Crystal.h": "class Crystal {\n};\n",
            "src/core/model/X.cpp": "void MatrixD::Print(int n) const {\n}\n",
        }
        code, out = run(files)
        self.assertEqual(code, 1, out)
        self.assertIn("defines MatrixD::Print of base in core/model", out)
        # Members of the other model classes may live with the higher layer's code.
        files["src/core/model/X.cpp"] = ""
        files["include/core/model/Site.h"] = "class XSite {\n};\n"
        files["src/gui/app/Y.cpp"] = "void XSite::Update() {\n}\n"
        self.assertEqual(run(files)[0], 0)

    def test_new_member_of_the_phase_outside_the_model_fails(self):
        readme = README.replace("`core/model`, `gui/view`",
                                "`core/model`, `core/diffraction`, `core/scene`, `gui/view`")
        files = {
            "include/core/model/Crystal.h": "class Crystal {\n};\n",
            "src/core/model/Crystal.cpp": "void Crystal::Clear() {\n}\n",
            # An override of the interface the powder model calls, kept where
            # its code lives.
            "src/core/diffraction/Phase.cpp": "void Crystal::CalcStructureFactors(int s) {\n}\n",
            # A free function of a higher layer on a phase.
            "src/core/scene/PropertyUpdate.cpp": "void UpdateSiteFlag(Crystal &c, int s) {\n}\n",
        }
        self.assertEqual(run(files, readme)[0], 0)
        # The property updates are the scene's own functions now: one of them
        # defined as a member again is refused, and an override the
        # diffraction layer keeps is still refused in any other folder.
        for path, member in (("src/core/scene/PropertyUpdate.cpp", "UpdateSiteFlag"),
                             ("src/core/scene/TextSummary.cpp", "print_out_result"),
                             ("src/core/scene/Other.cpp", "CalcStructureFactors")):
            with self.subTest(member=member):
                code, out = run(dict(files, **{path: "void Crystal::%s() {\n}\n" % member}),
                                readme)
                self.assertEqual(code, 1, out)
                self.assertIn("defines Crystal::%s in core/scene" % member, out)
        for path in ("src/core/scene/New.cpp", "src/gui/app/New.cpp", "src/core/diffraction/New.cpp"):
            with self.subTest(path=path):
                code, out = run(dict(files, **{path: "int Crystal::Count() const {\n}\n"}), readme)
                self.assertEqual(code, 1, out)
                self.assertIn("defines Crystal::Count in", out)

    def test_readme_without_the_sentence_fails(self):
        code, out = run({}, readme="# x\n")
        self.assertNotEqual(code, 0)
        self.assertIn("Layers, lowest first", out)


if __name__ == "__main__":
    unittest.main()
