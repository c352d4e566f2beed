/*
 * Turns the keyword lines of a geometry text into the cell and sites of phase 0 of a scene. The
 * stream reader first collects lattice vectors and atoms and converts them only after the last
 * line, so the two kinds of line may come in either order. Three vectors make a crystal, none
 * makes a molecule, and one or two are refused. Sites are added only after the checks have passed,
 * so a refused file adds none. The result is 0 on success and -1 on failure.
 */
#include "core/formats/AimsGeometry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"

namespace {

// One atom line as read, kept until the lattice is known; r holds Cartesian or fractional
// coordinates, as the flag tells.
struct Atom {
  double r[3];
  std::string species;
  bool cartesian;
};

// The keywords of geometry.in besides lattice_vector, atom and atom_frac.
// Their lines carry no atom of the structure and are passed over.
const char *const kOtherKeywords[] = {"initial_moment",
                                      "initial_charge",
                                      "constrain_relaxation",
                                      "velocity",
                                      "hessian_block",
                                      "hessian_block_lv",
                                      "hessian_block_lv_atom",
                                      "hessian_file",
                                      "trust_radius",
                                      "symmetry_n_params",
                                      "symmetry_params",
                                      "symmetry_lv",
                                      "symmetry_frac",
                                      "symmetry_frac_change_threshold",
                                      "homogeneous_field",
                                      "multipole",
                                      "esp_constraint",
                                      "verbatim_writeout",
                                      "calculate_friction",
                                      "RT_TDDFT_input_units",
                                      "set_vacuum_level",
                                      "empty",
                                      "pseudocore",
                                      "magnetic_response",
                                      "magnetic_moment",
                                      "nuclear_spin",
                                      "isotope",
                                      "spin",
                                      "charge",
                                      "external_pressure",
                                      "relax_unit_cell",
                                      "initial_spin",
                                      "cell_constraint",
                                      "constraint_region",
                                      nullptr};

bool OtherKeyword(const std::string &word) {
  // The loop stops at the null entry, which has to stay last in the list. Words must match whole
  // and in the same case.
  for (const char *const *k = kOtherKeywords; *k; k++)
    if (word == *k) return true;
  return false;
}

}  // namespace

int readGEOMETRYINstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);

  // The vectors stand in the columns, so this matrix times fractional coordinates gives Cartesian
  // ones, and its inverse goes the other way.
  double lattice[3][3];
  long vectorLines[3] = {0, 0, 0};
  int vectors = 0;
  std::vector<Atom> atoms;
  std::string line;
  while (s.Line(line, 256)) {
    // A comment runs from "#" to the end of the line.
    const size_t hash = line.find('#');
    // The cut comes before the scan, so "atom 0 0 0 # Si" keeps only four words and is refused for
    // want of a species.
    if (hash != std::string::npos) line.resize(hash);
    std::string keyword;
    double v[3];
    const int got = structtext::ScanWordNumbers(line.c_str(), keyword, 32, v, 3);
    if (got < 0) continue;
    // A lattice vector or an atom line that is there must be whole: three
    // finite numbers (and the species of an atom).
    if (keyword == "lattice_vector") {
      if (got != 3) {
        IO::SetLineProblem(s.LastLineNumber(), "lattice vector %d does not have three finite numbers.",
                           vectors + 1);
        return -1;
      }
      // A fourth or later vector must still have its three numbers but is not stored, which keeps
      // the writes inside the array.
      if (vectors < 3) {
        for (int i = 0; i < 3; i++) lattice[i][vectors] = v[i];
        vectorLines[vectors] = s.LastLineNumber();
        vectors++;
      }
      continue;
    }
    const bool frac = keyword == "atom_frac";
    if (!frac && keyword != "atom") {
      // A line that gives numbers under a keyword the format does not know
      // ("atm_frac 0 0 0 Si") is a damaged atom or lattice line: passing
      // over it would lose what it gives.
      if (got > 0 && !OtherKeyword(keyword)) {
        IO::SetLineProblem(s.LastLineNumber(), "%s is no keyword of this file type.", keyword.c_str());
        return -1;
      }
      continue;
    }
    // The species name follows the three numbers.
    std::string words[5];
    // "atom 0 0 0 Si" splits into five words, with the species at index 4.
    const int n = structtext::SplitWords(line.c_str(), words, 5);
    Atom a{{0, 0, 0}, std::string(), !frac};
    if (got != 3 || n < 5) {
      IO::SetLineProblem(s.LastLineNumber(), "atom %zu does not have three finite coordinates and a species.",
                         atoms.size() + 1);
      return -1;
    }
    for (int i = 0; i < got; i++) a.r[i] = v[i];
    a.species = words[4].substr(0, 10);
    // The symbol serves only as a test here; the element itself is set from the same shortened
    // name when the site is built.
    char symbol[3];
    if (!ElementOfSpecies(a.species.c_str(), symbol)) {
      IO::SetLineProblem(s.LastLineNumber(), "the species %s of atom %zu names no element.",
                         a.species.c_str(), atoms.size() + 1);
      return -1;
    }
    atoms.push_back(a);
  }

  if (vectors != 0 && vectors != 3) {
    IO::SetReadProblem("It gives %d lattice vectors; a cell needs three.", vectors);
    return -1;
  }
  if (vectors == 3 && !structtext::LatticeVectorsUsable(lattice, vectorLines)) return -1;
  const bool crystal = vectors == 3 && structtext::SetLatticeColumns(phase.cell_, lattice);
  if (vectors == 3 && !crystal) {
    IO::SetReadProblem("Its lattice vectors span no cell.");
    return -1;
  }
  // With no vectors the atoms are all the file can give, so an empty list fails. A valid cell
  // without atoms is accepted.
  if (!crystal) {
    if (atoms.empty()) return -1;
    structtext::MarkMolecule(phase);
  }
  double toFrac[3][3];
  if (crystal) structtext::Invert3(lattice, toFrac);
  for (const Atom &a : atoms) {
    std::unique_ptr<XSite> site(new XSite);
    double r[3] = {a.r[0], a.r[1], a.r[2]};
    // For a cubic cell of edge 4 the inverse has 0.25 on its diagonal, so Cartesian 1 2 3 becomes
    // 0.25 0.5 0.75. Fractional atoms of a crystal are stored as written.
    if (crystal && a.cartesian) structtext::MulVec3(toFrac, a.r, r);
    for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
    site->SetLabel(a.species.c_str());
    set_element_from_label(*site, a.species.c_str(), true);
    // The list takes the site over from the unique_ptr, which would free it on an earlier exit.
    phase.sites_.add(site.release());
  }
  return 0;
}

int readGEOMETRYINfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readGEOMETRYINstream(file, scene); });
}
