// Plain text views of one phase for use outside the program: the drawn
// atoms as a bare STRUC block with Cartesian coordinates, the sites as a
// numbered list with fixed charges, and the input of the electrostatic
// lattice-energy program TORVE.
#pragma once

#include <string>

class Scene;

// The shown atoms of the first phase's drawn model, numbered from 1, with
// their Cartesian positions (angstrom) and their sites' uncertainties.
// False when the file cannot be opened or not everything reached it.
[[nodiscard]] bool exportSTRUCfile(const std::string &path, Scene &scene);
// The sites of the first phase in runs of one element symbol: a label of
// the capitalised symbol and the position in the run, the run number, a
// fixed charge (Si 2.4, O -1.2, else 1.0) and the fractional coordinates.
// A phase without sites leaves an empty file. False when the file cannot be
// opened or not everything reached it.
[[nodiscard]] bool exportTXTfile(const std::string &path, Scene &scene);
// TORVE input of phase `phase`; asks for the ionic-sphere radius and the
// reciprocal-space range through the input hook, each a number above 0.
// Returns 1 when written; 0, with nothing written, when the phase has more
// than 300 sites, a question gets no number (the input has ended, or the
// question was cancelled) or no usable one in three tries, or the file
// cannot be written.
[[nodiscard]] int exportPMEfile(const std::string &path, Scene &scene, int phase);

// The label of position `i` (from 1) in a run of sites whose capitalised
// symbol is `upper`: SI01 up to 99, S100 from 100, and from 1000 on the
// first letter advanced by i / 1000 in place of the first digit (O1234 ->
// P234), so that the label keeps four characters.
std::string SiteListLabel(const std::string &upper, int i);
