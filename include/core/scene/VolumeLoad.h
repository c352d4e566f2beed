// Loading volumetric files into a phase of a scene: the main grid and the
// texture grid, combined with what the phase already holds, and the default
// isosurface level derived from the data.
//
// A request is a path, optionally preceded by one prefix word and a blank:
//   [x|/][+|-]factor[^exponent][[index]]   e.g. "x+2.000000^0.500000 a.grd"
// "x" multiplies the held grid by the new one, "/" divides it by the new one,
// no operator adds; every new value v enters as factor * v^exponent; the
// index picks one data set of a file that holds several. "- path" alone
// subtracts. A path without a prefix word adds (or fills an empty grid).
#pragma once

#include <cstdio>
#include <string>

#include "base/Vector.h"

class Crystal;
class Scene;

// The unit conversions the import of a grid offers, by name. A request
// carries one as its factor (the number of its prefix word), and the loader
// reads the factor back as the conversion it names, which sets the unit of
// the grid's values.
enum class GridUnitConversion { Unchanged, PerAngstrom3ToPerBohr3, PerBohr3ToPerAngstrom3 };

// The factor a request writes for a conversion (1 for Unchanged).
float GridUnitFactor(GridUnitConversion conversion);

// The conversion a request's factor stands for: a named conversion's factor
// to the seven digits a prefix word keeps, else Unchanged.
GridUnitConversion GridUnitOfFactor(float factor);

// Reads the volumetric file of format code `code` into the main grid of
// phase `phase` of the scene. With `merge` a grid of other counts than the
// held one is refused, and a cell that differs from the phase's is adopted
// only when the user says so (Cancel stops the import). Returns 0, -4 (no
// such file), -3 (cannot be read), -2 (a grid format that cannot be read
// yet), -1 (empty request, unknown code, unreadable contents, mismatch or
// cancelled), or the reader's own negative result; on failure the phase and
// the scene are unchanged.
int read_density_data(int code, const std::string &request, Scene &scene, unsigned long phase,
                      bool merge);

// The same over a grid file already open, read from where it stands on
// (the caller keeps and closes it; where the stream stands afterwards is
// not said). `name` is the file's path as a request without a prefix word:
// the phase records it, and a VASP potential or localisation function
// (LOCPOT, ELFCAR in it) is not divided by the cell volume. For the readers
// that open their own file beside the structure they read from the same
// stream. Codes of grid files that are read only from a path give -1.
int read_density_stream(int code, FILE *file, const std::string &name, Scene &scene, unsigned long phase,
                        bool merge);

// The same for the texture grid, which must have the counts of the main
// grid; the phase's cell changes only when the user says so.
int read_texture_data(int code, const std::string &request, Scene &scene, unsigned long phase);

// Replaces the scene style's isosurface levels by one level at
// mean(|v|) + n sigma(|v|) over all values of the given phases' grids (n the
// library default), records the data range and whether the data have both
// signs (0), none negative (1) or none positive (2), and returns that sides
// value, which the new level takes too.
int check_isolevel(ObjVector<Crystal> &phases, Scene &scene);
