// Reader of SHELX instruction and result files (.ins, .res).
//
// The file's cards give the title, the lattice with its uncertainties, the
// lattice type (centring and centrosymmetry), the symmetry cards, the
// scattering-factor element list and the free variables; every other line
// that reads as an atom record becomes a site of the scene's first phase,
// with its coded values (fixed values, free-variable references) decoded.
// Any card may go on in lines that begin with a blank when its line ends
// in "="; the atoms of a FRAG block are no sites, and HKLF is the last
// instruction (what stands between it and END is none). The space group
// is then identified from the full operator list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Scene;

// Reads the file into the scene's first phase (one is added when the list is
// empty). Returns 0 when a cell or at least one site was read, -1 when the
// file gave neither, -3 when it cannot be opened and -4 when it does not
// exist.
[[nodiscard]] int readINS_SHELX(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
// `name` is the file's name without its folder: the coordinates of a
// maximum-entropy result (a name that begins "edma.ins") are put onto the
// special positions they stand for.
[[nodiscard]] int readINS_SHELXstream(FILE *file, Scene &scene, const std::string &name);

// The value that a coded number of an atom record stands for: 10 m + p
// (with the sign of the whole) is p for |m| < 2 (fixed, or free), p fv(m)
// for m >= 2 and p (fv(|m|) - 1) for m <= -2, fv(i) being the i-th value of
// `freeVars` counted from 1. A reference beyond the list leaves p.
double DecodeShelxValue(double coded, const std::vector<float> &freeVars);

// The text of a symmetry card with each translation written as a decimal of
// two or more digits ("Z+0.333", "0.1667-X") replaced by the multiple of
// 1/24 it was rounded from ("Z+8/24"), when one lies within a unit of its
// last digit; other numbers stay as they are.
std::string ShelxSymmFractions(const std::string &card);

// The number of the free variable that a coded value refers to: m of
// 10 m + p, with its sign (0 and 1 are fixed and free values).
int ShelxFreeVariable(double coded);
