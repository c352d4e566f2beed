#!/usr/bin/python3
"""Checks that the library's folders form layers.

Usage: check_layers.py [SOURCE_DIR]

The order of the layers is read from README.md: the line of its Layout
section that begins with "Layers, lowest first:" names the folders in
backticks, lowest first. A folder may include headers of its own folder and of
the folders before it in that line, never of a folder after it, so the
folder-level include graph has no cycle. Two more rules follow from it:

- every folder under src/ and include/ (src/core/x and include/core/x count
  as the folder core/x, src/gui/x and include/gui/x as gui/x) must be named
  in the line, so a new folder takes its
  place in the order on purpose; a named folder that does not exist yet has
  nothing to check; a source file directly in src/core, src/gui or their
  include folders lies in no layer and is a fault;
- the general layers, up to and including core/math, are complete in their
  own folders so that they build and test alone: a source file may not
  define `C::f` for a class C declared in a header of one of those layers
  unless it lies in that class's folder. (Higher layers extend the classes
  of the model with members that the interfaces fix, such as the property
  updates of the scene on Crystal; those stay where their code lives.)

- the model's phase, `Crystal`, holds what its layer provides: its members
  are defined in core/model, except the ones of CRYSTAL_MEMBERS_ELSEWHERE
  (the two structure-factor overrides of the powder model's interface); a
  new member defined elsewhere is a fault. The operations of higher layers
  on a phase (the scene's property updates and reports, for one) are free
  functions there.

Prints one line per fault and exits 1 when there is any, 0 otherwise.
Python standard library only.
"""
import os
import re
import sys

# The highest of the general layers whose classes are defined in their own
# folders only.
GENERAL_TOP = "core/math"
# The members of Crystal that are defined outside core/model, by folder: the
# overrides of CrystalBase through which the powder model asks a phase for its
# structure factors. The list only shrinks.
CRYSTAL_MEMBERS_ELSEWHERE = {
    "core/diffraction": {"CalcStructureFactors", "CalcStructureFactorsVol"},
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CLASS_RE = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?[:{]", re.M)
# A definition at the start of a line: optional return type, then C::member(.
MEMBER_DEF_RE = re.compile(r"^(?:[\w:<>,*&]+[\s*&]+)*?(\w+)::(~?\w+|operator\W+)\s*\(")


def read_layers(root):
    """The folder names of the README's layer sentence, lowest first."""
    readme = os.path.join(root, "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^Layers, lowest first:(.*?)(?:\n\s*\n|\Z)", text, re.M | re.S)
    if not m:
        sys.exit("check_layers: README.md has no line beginning 'Layers, lowest first:'")
    names = re.findall(r"`([^`]+)`", m.group(1))
    if not names or len(set(names)) != len(names):
        sys.exit("check_layers: the layer sentence of README.md names no folder, or one twice")
    return names


# Folders whose sub-folders are the layers: the library's subsystems and the
# graphical program's rooms by window and role.
SPLIT_FOLDERS = ("core", "gui")


def folder_of(rel):
    """The layer folder of a path relative to src/ or include/ ('core/model',
    'base', 'gui/view'), or None for a file directly under src/, include/,
    core/ or gui/."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    if parts[0] in SPLIT_FOLDERS:
        return parts[0] + "/" + parts[1] if len(parts) >= 3 else None
    return parts[0]


def source_files(root):
    for top in ("src", "include"):
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, name)
                    yield path, os.path.relpath(path, base).replace(os.sep, "/")


def included_folder(root, including_path, target):
    """The layer folder of an included header, or None for a header outside
    src/ and include/ (system and dependency headers)."""
    first = target.split("/")[0]
    if first in ("base", "core", "gui", "launcher"):
        return folder_of(target)
    # A path relative to the including file: resolve it and see where it is.
    full = os.path.normpath(os.path.join(os.path.dirname(including_path), target))
    for top in ("src", "include"):
        base = os.path.join(root, top)
        rel = os.path.relpath(full, base)
        if not rel.startswith("..") and os.path.exists(full):
            return folder_of(rel.replace(os.sep, "/"))
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    layers = read_layers(root)
    rank = {name: i for i, name in enumerate(layers)}
    general = rank.get(GENERAL_TOP, -1)
    faults = []
    files = list(source_files(root))

    # Classes declared in headers, by folder.
    class_folder = {}
    for path, rel in files:
        if not path.startswith(os.path.join(root, "include")):
            continue
        folder = folder_of(rel)
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in CLASS_RE.findall(f.read()):
                class_folder.setdefault(name, folder)

    unknown = set()
    for path, rel in files:
        top = os.path.relpath(path, root).split(os.sep)[0]
        folder = folder_of(rel)
        if folder is None:
            if rel.split("/")[0] in SPLIT_FOLDERS and rel.count("/") == 1:
                faults.append("%s/%s lies in no layer folder of %s/" % (top, rel, rel.split("/")[0]))
            continue
        if folder not in rank:
            unknown.add(folder)
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for lineno, line in enumerate(lines, 1):
            where = "%s/%s:%d" % (top, rel, lineno)
            m = INCLUDE_RE.match(line)
            if m:
                target = included_folder(root, path, m.group(2))
                if target is None or target == folder:
                    continue
                if target not in rank:
                    unknown.add(target)
                elif rank[target] > rank[folder]:
                    faults.append("%s: %s includes %s from %s, a higher layer"
                                  % (where, folder, m.group(2), target))
                continue
            if top != "src" or line.rstrip().endswith(";"):
                continue
            m = MEMBER_DEF_RE.match(line)
            owner = class_folder.get(m.group(1)) if m else None
            if owner is not None and owner != folder and rank.get(owner, general + 1) <= general:
                faults.append("%s: defines %s::%s of %s in %s"
                              % (where, m.group(1), m.group(2), class_folder[m.group(1)], folder))
            elif (m and m.group(1) == "Crystal" and owner is not None and owner != folder and
                  m.group(2) not in CRYSTAL_MEMBERS_ELSEWHERE.get(folder, ())):
                faults.append("%s: defines Crystal::%s in %s; the model's phase is defined in "
                              "%s (make it a function of %s)"
                              % (where, m.group(2), folder, owner, folder))
    for name in sorted(unknown):
        faults.append("folder %s is not in the layer sentence of README.md" % name)

    for fault in faults:
        print(fault)
    if faults:
        print("%d layer fault(s); the order, lowest first: %s" % (len(faults), ", ".join(layers)))
        return 1
    print("layers in order: %s" % ", ".join(layers))
    return 0


if __name__ == "__main__":
    sys.exit(main())
