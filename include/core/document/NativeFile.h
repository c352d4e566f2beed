// The program's own structure file (".norix", also ".tqs"): every phase with
// its cell, symmetry, sites and displacement parameters, crystal shape,
// drawing range and cutoff planes, bond specifications, per-site looks,
// vectors, lattice planes, the imported files, the per-object states of the
// drawn model, the atom types, the view and the whole display style.
//
// The file is text, one keyword line per block. The writer marks its files
// "#NORIX_FORMAT_VERSION 3.3.0"; the reader also takes every older layout.
#pragma once

#include <cstdio>
#include <string>

#include "base/Vector.h"

class BondSpec;
class Scene;

// Writes the scene to `path`, replacing an existing file only once the new
// one is complete. 1 when the file was written; 0 (after a message through
// IO::PrintError, the old file as it was) when it cannot be created or not
// everything reached it. A scene without a phase is not written (0, with a
// message): no reader would take such a file back.
[[nodiscard]] int save_data(const std::string &path, Scene &scene);

// Replaces the scene's phases by those of the file and sets its comment,
// view, atom types and style. 0 after a read; -1 when the file holds nothing
// of the format, passes the site-count limit, or imports itself (directly or
// through other native files); -4 when there is no such file, -3 when it
// cannot be opened.
[[nodiscard]] int readNativeFile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on; the caller
// keeps and closes it. `path` names the file the text stands for: the
// files it imports are found relative to its folder, and an import that
// leads back to that file is refused as from the file itself.
[[nodiscard]] int readNativeStream(FILE *file, Scene &scene, const std::string &path);

// Second pass over a native file after the scene was built from it: applies
// the saved label and hidden states of atoms, faces, bonds and polyhedra by
// their positions in the generated lists, and converts the atom references of
// vectors in files older than 3.1.9. The scene build calls it for a native
// file built with mode 2.
void get_spin_from_file(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on; the caller
// keeps and closes it.
void get_spin_from_stream(FILE *file, Scene &scene);
// Makes get_spin_from_file the second pass that Scene::Build runs for a
// native file. Part of the library's start-up (InstallLibraryHooks).
void InstallNativeStateHook();

// Brings bond specifications read from files older than 2.10.0 to the
// current meaning of their search mode, flags and style.
void UpgradeBondSpecs(ObjVector<BondSpec> &specs);
