// Fixed-column FDAT files of the Cambridge structural database (".fdt") and
// their CSD variant (".csd"), whose first line holds no upper-case letter.
// Numbers are integers with an implied decimal point.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase: title ("FDAT File" or "CSD
// File"), cell with uncertainties, the first setting of the space-group
// number, and the sites (label, formal charge and element from the label,
// fractional position). Sites whose atom lines the file does not hold are
// dropped.
//
// Returns 0; -1 for too many atoms or a missing space-group number (or one
// above 230); -3/-4 when the file cannot be read / does not exist.
[[nodiscard]] int readFDATfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readFDATstream(FILE *file, Scene &scene);
