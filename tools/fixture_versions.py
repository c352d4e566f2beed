"""The line that heads a fixture with the libraries that made it and their
versions, e.g. "# versions: cctbx 2022.9, numpy 1.24.2".

Used by the fixture generators in this folder; run under /usr/bin/python3.
"""
import subprocess

# Import names of the libraries whose module does not carry the version.
_MODULES = {"pymatgen": "pymatgen.core"}
# Libraries whose module reports a build stamp rather than the release: the
# version of their Debian package is the one to name.
_PACKAGE_ONLY = {"cctbx"}


def version(name):
    try:
        if name in _PACKAGE_ONLY:
            raise ImportError(name)
        module = __import__(_MODULES.get(name, name), fromlist=["__version__"])
        return str(module.__version__)
    except (ImportError, AttributeError):
        pass
    # The Debian package's version.
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-" + name],
                         capture_output=True, text=True).stdout
    return out.split(":")[-1].split("+")[0] or "unknown"


def versions_line(*names):
    return "# versions: " + ", ".join("%s %s" % (n, version(n)) for n in names)


if __name__ == "__main__":
    print(versions_line("cctbx", "numpy", "scipy", "spglib", "pymatgen"))
