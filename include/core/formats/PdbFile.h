// Protein Data Bank coordinate files (".pdb", ".ent", ".brk").
//
// A file with a CRYST1 record is a crystal: its Cartesian coordinates are
// turned into fractional ones with the SCALE matrix of the file (the exact
// matrix of the cell where the printed SCALE rows agree with it).
// A file without one, or with the CRYST1 record of a 1 A cube with right
// angles that stands for no cell (NMR and microscopy entries), stays a
// molecule in Cartesian coordinates, whose CONECT records become the
// explicit connections of the phase. Of an ensemble of MODEL blocks, or of
// a trajectory whose frames end with END or ENDMDL without MODEL records,
// the first model is read and the others are counted in a note.
#pragma once

#include <string>
#include <vector>

class Scene;

// Reads the file into the scene's first phase: title (TITLE, else
// "PDB File"), cell and space group from CRYST1, one site per ATOM or
// HETATM record (label, element, position, occupancy, B), and for a
// molecule one connection row per partner of each CONECT record (rows that
// name no atom of the file are dropped).
//
// The element comes from columns 77-78 when they hold a symbol or an atomic
// number, else from the layout of the atom name in columns 13-16.
//
// Returns 0; -1 for too many atoms, a CRYST1 record without a usable cell,
// an atom record with shifted columns (coordinates, occupancy outside 0 to
// 1.1 or B that are not one number each), an element that names none, or a
// file that holds neither atoms nor a cell; -3/-4 when the file cannot
// be read / does not exist.
[[nodiscard]] int readPDBfile(const std::string &path, Scene &scene);
// The same for the text of a file in memory (-1 when no stream can be made
// over it).
[[nodiscard]] int readPDBtext(const std::string &text, Scene &scene);

// Writes the atoms of the last build of the scene's first phase: two COMPND
// lines, one HETATM line per atom (Cartesian angstrom), CONECT lines for the
// atoms that have bonds (partners in bond-list order, at most 13 a line, an
// atom with more continues on further CONECT lines) and END. A crystal is
// written with its cell (CRYST1, in P 1, and SCALE) and the atoms of one
// cell (those of the cell window the POSCAR writer uses), without CONECT
// lines. Returns 0, or -3 when the file cannot be written.
[[nodiscard]] int exportPDBfile(const std::string &path, Scene &scene);

// Site index of an atom serial number. Serial numbers count TER records as
// well; terList holds the number of atoms read before each TER record, in
// file order (non-decreasing). Starting from serial - 1, each entry smaller
// than the running value takes one off it.
int _get_shift_num(int serial, std::vector<int> &terList);
