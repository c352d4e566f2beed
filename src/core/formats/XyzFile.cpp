#include "core/formats/XyzFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/CountedMoleculeFile.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"

namespace {

// Lines are read whole (the comment line of the extended form lists the
// cell and the columns, and its atom lines carry further columns); longer
// lines than this are cut.
const size_t kLineSize = size_t{1} << 20;
const size_t kWordSize = 20;  // the element word keeps 19 characters

// The keys of the comment line of the extended form:
//   Lattice="ax ay az bx by bz cx cy cz"   the cell's three vectors (A)
//   Properties=species:S:1:pos:R:3:...     the columns of the atom lines,
//                                          as name:type:count triples
//   pbc="T T F"                            the periodic directions
// Keys are words, values bare words or quoted with '"' (a backslash keeps
// the next character); a key may stand alone (a flag).
struct ExtendedComment {
  bool hasLattice = false, hasProperties = false, hasPbc = false;
  double lattice[3][3] = {};  // column j is vector j
  bool periodic[3] = {true, true, true};
  long columns = 0;           // of an atom line, when Properties is given
  long speciesColumn = -1;    // the element word (S) or atomic number (I)
  long posColumn = -1;        // the first of three coordinates
  long vectorLine = 0;        // the line of VEC1, when the cell lines give the cell
  long vectorLines[3] = {0, 0, 0};  // the lines of VEC1 to VEC3 that are there
  int vectors = 3;            // cell vectors given; the cell lines may give 1 or 2
};

// The comment line's key-value pairs; false with the problem named when a
// quoted value is not closed.
bool KeyValues(const std::string &line, std::vector<std::pair<std::string, std::string>> &out) {
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && blank(line[i])) i++;
    if (i == n) break;
    std::string key, value;
    while (i < n && !blank(line[i]) && line[i] != '=') key += line[i++];
    size_t j = i;
    while (j < n && blank(line[j])) j++;
    if (j < n && line[j] == '=') {
      i = j + 1;
      while (i < n && blank(line[i])) i++;
      if (i < n && line[i] == '"') {
        i++;
        bool closed = false;
        while (i < n) {
          if (line[i] == '\\' && i + 1 < n) {
            value += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            i++;
            closed = true;
            break;
          } else {
            value += line[i++];
          }
        }
        if (!closed) {
          IO::SetLineProblem(2, "the value of %s opens a quote that the line does not close.", key.c_str());
          return false;
        }
      } else {
        while (i < n && !blank(line[i])) value += line[i++];
      }
    }
    out.emplace_back(key, value);
  }
  return true;
}

bool SameWord(const std::string &a, const char *b) {
  size_t k = 0;
  for (; k < a.size() && b[k]; k++)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  return k == a.size() && !b[k];
}

// Reads the keys of the extended form from the comment line. A line
// without them is a title; one that gives them in a form that cannot be
// read (a cell of other than nine numbers, columns of no known type) is
// refused, naming the key.
bool ReadExtendedComment(const std::string &line, ExtendedComment &c) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!KeyValues(line, pairs)) return false;
  for (const auto &kv : pairs) {
    const std::string &key = kv.first, &value = kv.second;
    if (SameWord(key, "Lattice")) {
      const std::vector<std::string> words = SplitFields(value, " \t,[]");
      bool ok = words.size() == 9;
      for (size_t k = 0; ok && k < 9; k++) {
        ok = ReadNumberWord(words[k].data(), words[k].size(), c.lattice[k % 3][k / 3]);
      }
      if (!ok) {
        IO::SetLineProblem(2, "Lattice=\"%.80s\" is no cell: it takes the nine numbers of three vectors.",
                           value.c_str());
        return false;
      }
      c.hasLattice = true;
    } else if (SameWord(key, "pbc")) {
      const std::vector<std::string> words = SplitFields(value, " \t,[]");
      bool ok = words.size() == 3 || words.size() == 1;
      for (size_t k = 0; ok && k < words.size(); k++) {
        const std::string &w = words[k];
        const bool yes = SameWord(w, "T") || SameWord(w, "True") || w == "1";
        const bool no = SameWord(w, "F") || SameWord(w, "False") || w == "0";
        ok = yes || no;
        for (size_t axis = k; axis < 3; axis += words.size()) c.periodic[axis] = yes;
      }
      if (!ok) {
        IO::SetLineProblem(2, "pbc=\"%.80s\" does not say which directions are periodic (T or F for each).",
                           value.c_str());
        return false;
      }
      c.hasPbc = true;
    } else if (SameWord(key, "Properties")) {
      const std::vector<std::string> parts = SplitFields(value, ":");
      bool ok = !parts.empty() && parts.size() % 3 == 0;
      for (size_t k = 0; ok && k < parts.size(); k += 3) {
        const std::string &name = parts[k], &type = parts[k + 1];
        long count = 0;
        ok = ReadIntegerWord(parts[k + 2].data(), parts[k + 2].size(), count) && count >= 1 && count <= 1000 &&
             (type == "S" || type == "R" || type == "I" || type == "L");
        if (!ok) break;
        if ((name == "species" && type == "S" && count == 1) ||
            (name == "Z" && type == "I" && count == 1 && c.speciesColumn < 0))
          c.speciesColumn = c.columns;
        if ((name == "pos" || name == "positions") && type == "R" && count == 3) c.posColumn = c.columns;
        c.columns += count;
      }
      if (ok && (c.speciesColumn < 0 || c.posColumn < 0)) {
        IO::SetLineProblem(2, "Properties=%.80s names no column of %s.", value.c_str(),
                           c.speciesColumn < 0 ? "the species (species:S:1 or Z:I:1)" : "the positions (pos:R:3)");
        return false;
      }
      if (!ok) {
        IO::SetLineProblem(2, "Properties=%.80s is no list of columns (name:type:count, types S, R, I, L).",
                           value.c_str());
        return false;
      }
      c.hasProperties = true;
    }
  }
  return true;
}

// The lines after the atoms of the first frame. The AMS programs write the
// cell of a periodic system there, as lines VEC1, VEC2 and VEC3 of three
// numbers each (Angstrom), in that order: all three for a crystal, VEC1 and
// VEC2 for a slab, VEC1 alone for a chain. Then the file ends, or the next
// frame of a trajectory starts with its own count. Any other line shows
// that the count on line 1 differs from the atom lines, and is refused, as
// are cell lines out of order, of other than three numbers, or a cell that
// the comment line gives as well.
bool ReadLinesAfterAtoms(CountedMoleculeFile &in, long count, ExtendedComment &ext) {
  std::string line;
  long lineNumber = count + 2;
  int vectors = 0;  // cell lines read
  long firstVector = 0;
  while (in.Line(line)) {
    lineNumber++;
    const size_t b = line.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) continue;
    const std::vector<std::string> words = SplitFields(line, " \t\r\n");
    if (words[0].compare(0, 3, "VEC") == 0 && vectors < 3) {
      const std::string want = "VEC" + std::to_string(vectors + 1);
      bool ok = words[0] == want && words.size() == 4;
      for (size_t k = 1; ok && k < 4; k++) {
        ok = ReadNumberWord(words[k].data(), words[k].size(), ext.lattice[k - 1][vectors]);
      }
      if (!ok) {
        IO::SetLineProblem(lineNumber, "the cell line %.20s is not %s with the three numbers of a cell vector.",
                           words[0].c_str(), want.c_str());
        return false;
      }
      if (vectors == 0) firstVector = lineNumber;
      ext.vectorLines[vectors] = lineNumber;
      vectors++;
      continue;
    }
    // A line of one whole integer counts the atoms of a further frame.
    if (words.size() == 1 && IsIntegerWord(words[0].data(), words[0].size())) {
      IO::Printf("The XYZ file holds further frames after its first %ld atoms; the first frame was read.\n", count);
      break;
    }
    IO::SetLineProblem(lineNumber,
                       "the line after the %ld atoms that line 1 counts is no count of a further frame: the count "
                       "differs from the atom lines.\n%.80s",
                       count, line.c_str());
    return false;
  }
  if (vectors == 0) return true;
  if (ext.hasLattice) {
    IO::SetLineProblem(firstVector, "the cell lines VEC1 to VEC3 give a cell that Lattice on line 2 gives as well.");
    return false;
  }
  ext.hasLattice = true;
  ext.vectorLine = firstVector;
  ext.vectors = vectors;
  return true;
}

// A slab (VEC1 and VEC2) or a chain (VEC1) is periodic along the vectors
// given only. The cell's other vectors are made at right angles to them
// (and to each other), each as long as the box of a molecule across them:
// the atoms' extent that way over 0.8, as BoxPointMolecule sizes its box,
// but leaving at least kLoneAtomBoxEdge between the atoms and their images,
// so that images of a thin layer stay apart and no bond joins them (a flat
// layer gets a box of kLoneAtomBoxEdge). The positions are moved across the
// vectors given to the middle of the box. False when the vectors given span
// no line or plane.
bool BoxAcrossCellVectors(ExtendedComment &ext, std::vector<std::array<double, 3>> &positions) {
  double v[2][3];
  for (int j = 0; j < ext.vectors; j++)
    for (int k = 0; k < 3; k++) v[j][k] = ext.lattice[k][j];
  auto length = [](const double *a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
  // Unit vectors at right angles to the periodic ones.
  double across[2][3];
  int boxed = 0;
  if (ext.vectors == 2) {
    const double n[3] = {v[0][1] * v[1][2] - v[0][2] * v[1][1], v[0][2] * v[1][0] - v[0][0] * v[1][2],
                         v[0][0] * v[1][1] - v[0][1] * v[1][0]};
    const double l = length(n);
    if (!(l > 1e-6 * length(v[0]) * length(v[1])) || !std::isfinite(l)) return false;
    for (int k = 0; k < 3; k++) across[0][k] = n[k] / l;
    boxed = 1;
  } else {
    const double l = length(v[0]);
    if (!(l > 0.0) || !std::isfinite(l)) return false;
    double u[3];
    for (int k = 0; k < 3; k++) u[k] = v[0][k] / l;
    // The axis most nearly at right angles to the chain, made exactly so,
    // then the third direction to complete a right-handed set.
    int axis = 0;
    for (int k = 1; k < 3; k++)
      if (std::fabs(u[k]) < std::fabs(u[axis])) axis = k;
    double e[3] = {0, 0, 0};
    e[axis] = 1.0;
    for (int k = 0; k < 3; k++) e[k] -= u[axis] * u[k];
    const double le = length(e);
    for (int k = 0; k < 3; k++) across[0][k] = e[k] / le;
    across[1][0] = u[1] * across[0][2] - u[2] * across[0][1];
    across[1][1] = u[2] * across[0][0] - u[0] * across[0][2];
    across[1][2] = u[0] * across[0][1] - u[1] * across[0][0];
    boxed = 2;
  }
  // The extent of the atoms across the chain or slab: one box edge for
  // every boxed direction, as a molecule's box is cubic.
  double lo[2] = {0, 0}, hi[2] = {0, 0}, extent = 0.0;
  for (int b = 0; b < boxed; b++) {
    for (size_t i = 0; i < positions.size(); i++) {
      const double *r = positions[i].data();
      const double d = r[0] * across[b][0] + r[1] * across[b][1] + r[2] * across[b][2];
      if (i == 0 || d < lo[b]) lo[b] = d;
      if (i == 0 || d > hi[b]) hi[b] = d;
    }
    extent = std::max(extent, hi[b] - lo[b]);
  }
  const double edge = std::max(extent / 0.8, extent + static_cast<double>(kLoneAtomBoxEdge));
  for (int b = 0; b < boxed; b++) {
    const int column = ext.vectors + b;
    for (int k = 0; k < 3; k++) ext.lattice[k][column] = edge * across[b][k];
    // Along the boxed direction the position becomes the middle of the box
    // plus its distance from the atoms' middle.
    const double shift = edge / 2.0 - (lo[b] + hi[b]) / 2.0;
    for (auto &p : positions)
      for (int k = 0; k < 3; k++) p[k] += shift * across[b][k];
  }
  if (ext.vectors == 2)
    IO::Printf("The XYZ file gives the cell vectors VEC1 and VEC2 only: the structure is read as a slab, periodic "
               "along them, in a box of %.4g A across them.\n",
               edge);
  else
    IO::Printf("The XYZ file gives the cell vector VEC1 only: the structure is read as a chain, periodic along "
               "it, in a box of %.4g A by %.4g A across it.\n",
               edge, edge);
  return true;
}

}  // namespace

int readXYZfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readXYZstream(file, scene); });
}

int readXYZstream(FILE *file, Scene &scene) {
  CountedMoleculeFile in(file, kLineSize);
  if (in.error()) return in.error();
  const long count = in.count();

  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  std::string line;
  if (!in.Line(line)) line.clear();
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  phase.title_ = line.empty() ? "XYZ file" : line;

  ExtendedComment ext;
  if (!ReadExtendedComment(line, ext)) return -1;

  const unsigned long first = phase.sites_.size();
  // The Cartesian positions, made fractional once the cell is known (the
  // cell lines follow the atoms).
  std::vector<std::array<double, 3>> positions;
  if (!in.CountNamesAtoms()) return -1;
  for (long i = 0; i < count; i++) {
    // The count must be filled: a file that ends early was cut.
    if (!in.AtomLine(line, i)) return -1;
    const long lineNumber = i + 3;
    std::unique_ptr<XSite> site(new XSite);
    std::string word;
    double xyz[3] = {0, 0, 0};
    if (ext.hasProperties) {
      // The columns the comment line lists, all of them on every line.
      const std::vector<std::string> fields = SplitFields(line, " \t\r\n");
      bool plain = static_cast<long>(fields.size()) == ext.columns;
      for (int k = 0; plain && k < 3; k++) {
        const std::string &f = fields[static_cast<size_t>(ext.posColumn + k)];
        plain = ReadNumberWord(f.data(), f.size(), xyz[k]);
      }
      if (!plain) {
        IO::SetLineProblem(lineNumber,
                           "atom %ld does not have the %ld columns of its Properties, with three coordinates "
                           "(finite numbers).",
                           i + 1, ext.columns);
        return -1;
      }
      word = fields[static_cast<size_t>(ext.speciesColumn)].substr(0, kWordSize - 1);
    } else {
      const int n = structtext::ScanWordNumbers(line.c_str(), word, kWordSize, xyz, 3);
      // Each coordinate is a word of its own and a plain decimal number
      // ("0.5abc" and "0x1p-1" are no coordinates).
      std::string elementWord;
      structtext::SplitWords(line.c_str(), &elementWord, 1);
      const size_t rest = line.find(elementWord) + elementWord.size();
      const std::vector<std::string> fields = SplitFields(line.substr(rest), " \t\r\n,");
      bool plain = fields.size() >= 3;
      for (size_t k = 0; k < 3 && k < fields.size(); k++)
        plain = plain && IsNumberWord(fields[k].data(), fields[k].size());
      if (n < 3 || !plain) {
        IO::SetLineProblem(lineNumber, "atom %ld does not have three coordinates (finite numbers).", i + 1);
        return -1;
      }
    }
    // An element symbol in any case, with or without a label part after it
    // ("C1", "Fe_pv"), or an atomic number (1 to 118).
    char symbol[3] = {0, 0, 0};
    const bool number = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (number && word.size() <= 3) {
      long z = 0;
      ReadIntegerWord(word.data(), word.size(), z);  // digits only, checked above
      const char *s = ElementSymbol(static_cast<int>(z));
      std::snprintf(symbol, sizeof symbol, "%.2s", s);
    }
    // X names an atom of no known element (a dummy atom), X1, X2, ... the
    // several such species this system writes.
    const char *placeholder = number ? nullptr : PlaceholderName(word.c_str());
    if (placeholder) std::snprintf(symbol, sizeof symbol, "%s", placeholder);
    if (!placeholder && (number ? !IsElementSymbol(symbol) : !ElementOfWord(word.c_str(), symbol))) {
      IO::SetLineProblem(lineNumber, "the element word \"%s\" of atom %ld names no element.", word.c_str(),
                         i + 1);
      return -1;
    }
    site->SetSymbol(symbol);
    positions.push_back({xyz[0], xyz[1], xyz[2]});
    phase.sites_.add(site.release());
  }
  if (!ReadLinesAfterAtoms(in, count, ext)) return -1;
  if (ext.vectors < 3 && !BoxAcrossCellVectors(ext, positions)) {
    IO::SetLineProblem(ext.vectorLine, "the vectors of its cell lines span no %s.",
                       ext.vectors == 2 ? "plane" : "line");
    return -1;
  }
  // A cell makes a crystal, unless no direction is periodic; its positions
  // are Cartesian in the frame of its vectors.
  const bool crystal = ext.hasLattice && (ext.periodic[0] || ext.periodic[1] || ext.periodic[2]);
  double toFrac[3][3];
  // A vector no cell edge can have (881507 A of a comma mishap) is named
  // on the line that gives it (line 2 for Lattice=; a vector made for a
  // slab or a chain on the line of VEC1).
  long cellLines[3] = {2, 2, 2};
  for (int k = 0; k < 3 && ext.vectorLine; k++)
    cellLines[k] = ext.vectorLines[k] ? ext.vectorLines[k] : ext.vectorLine;
  if (crystal && !structtext::LatticeVectorsUsable(ext.lattice, cellLines)) return -1;
  if (crystal && !structtext::Invert3(ext.lattice, toFrac)) {
    if (ext.vectorLine)
      IO::SetLineProblem(ext.vectorLine, "the vectors of its cell lines VEC1 to VEC3 span no cell.");
    else
      IO::SetLineProblem(2, "the vectors of its Lattice span no cell.");
    return -1;
  }
  for (size_t i = 0; i < positions.size(); i++) {
    double r[3] = {positions[i][0], positions[i][1], positions[i][2]};
    if (crystal) structtext::MulVec3(toFrac, positions[i].data(), r);
    for (int k = 0; k < 3; k++) phase.sites_[first + i]->xyz_[k] = static_cast<float>(r[k]);
  }
  structtext::NumberLabels(phase.sites_, first, phase.sites_.size() - first);
  if (crystal) {
    structtext::SetLatticeColumns(phase.cell_, ext.lattice);
    phase.cell_.latticeId_ = phase.cell_.getBravaisLatticeID();
  } else {
    BoxPointMolecule(phase);
  }
  return 0;
}

int exportXYZfile(const std::string &path, Scene &scene, int option) {
  if (scene.phases_.empty()) return -1;
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  const bool hideUnbonded = (scene.style_.flags_ & XStyle::HideNonBonding) != 0;
  // A position that sites share is written once, as one species.
  structtext::SharedPositions shared;
  // The site an atom of the phase is written as; null when it is not
  // written.
  auto siteOf = [&](const Crystal &phase, const XAtom &atom) -> const XSite * {
    if (atom.site_ < 0 || (unsigned long)atom.site_ >= phase.sites_.size()) return nullptr;
    const XSite *site = &shared.Pick(phase, atom.site_);
    if (option == 0) return site;
    if (!(atom.flags_ & XAtom::SHOWN) || site->occupancy_ == 0.0f) return nullptr;
    // Bond results are kept on the site that makes the atoms.
    if (hideUnbonded && (phase.sites_[(unsigned long)atom.site_]->flags_ & XSite::BOND_RESULT_1) &&
        !(atom.flags_ & XAtom::HAS_BOND))
      return nullptr;
    return site;
  };
  unsigned long written = 0;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++)
      if (siteOf(phase, *phase.atoms_[a])) written++;
  }
  std::fprintf(out, "%lu\n", written);
  std::fprintf(out, "%s\n", scene.phases_[0]->title_.c_str());
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      const XAtom &atom = *phase.atoms_[a];
      const XSite *site = siteOf(phase, atom);
      if (!site) continue;
      std::fprintf(out, "%2s %11.6f %11.6f %11.6f\n", WrittenSpecies(site->symbol_), StoredValue(atom.xyz_[0], 6),
                   StoredValue(atom.xyz_[1], 6), StoredValue(atom.xyz_[2], 6));
    }
  }
  shared.Report("XYZ");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
