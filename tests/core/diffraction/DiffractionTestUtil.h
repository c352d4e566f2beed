// Helpers of the diffraction tests: phases built from a cell and operator
// texts, and the readers of the reference files that tools/fixtures/make_sf_fixtures.py
// writes with cctbx.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/diffraction/StructureFactor.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/UnitCell.h"
#include "core/util/IO.h"

namespace difftest {

// std::array compares element by element, so an Hkl can key a std::map, which then runs through
// reflections in order of h, then k, then l.
typedef std::array<int, 3> Hkl;

// Cell parameters and the matrices between fractional and Cartesian
// coordinates.
inline void SetCell(Crystal &c, const double *p) {
  for (int i = 0; i < 6; i++) c.cell_.cellParam_[i] = (float)p[i];
  c.cell_.SetC2Ortho(c.cell_.cellParam_);
  // c2o_ has to be filled first: o2c_ starts as a copy of it and is then inverted in place,
  // leaving c2o_ untouched.
  c.cell_.o2c_ = c.cell_.c2o_;
  c.cell_.o2c_.Inverse();
}

// Replaces the operators the phase had, so it can be called again on the same phase. The list is
// handed each new matrix; nothing here deletes one.
inline void SetOps(Crystal &c, const std::vector<std::string> &ops) {
  c.cell_.ops_.clear();
  for (const std::string &xyz : ops) {
    Matrix4D *m = new Matrix4D;
    UnitCell::convertXYZ2Matrix_Q4(xyz.c_str(), *m);
    ReduceTranslation(*m);
    c.cell_.ops_.add(m);
  }
}

inline std::string Path(const char *name) {
  // The directory macro is joined to "diffraction/" without a separator, so it has to end in one.
  return std::string(NORIX_TEST_DATA_DIR) + "diffraction/" + name;
}

// One group of reflection_sets_cctbx.txt.
struct RefSet {
  std::string group;
  double cell[6];
  double dmin;
  std::vector<std::string> ops;
  std::map<Hkl, int> mult;  // asymmetric unit (no Friedel merging) -> multiplicity
  std::vector<Hkl> absent;
};

// Reads line by line, with the first word choosing the case. A "group" line opens a new set and
// the later keys fill the last one, so it must come before them. A file that cannot be opened
// gives an empty list, which callers can tell from a good read only by its size.
inline std::vector<RefSet> ReadSets() {
  std::ifstream in(Path("reflection_sets_cctbx.txt"));
  std::vector<RefSet> sets;
  std::string line, key;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    if (key == "group") {
      sets.emplace_back();
      // Takes the rest of the line rather than one word, since a group symbol may hold spaces:
      // "group P 21 21 21" gives "P 21 21 21".
      sets.back().group = line.substr(6);
    } else if (key == "cell") {
      for (double &v : sets.back().cell) s >> v;
    } else if (key == "dmin") {
      s >> sets.back().dmin;
    } else if (key == "ops") {
      int n;
      s >> n;
      // The count is tested before getline, so the loop stops without swallowing the next key
      // line. Reusing line is harmless because s holds its own copy of the text.
      for (int i = 0; i < n && std::getline(in, line); i++) sets.back().ops.push_back(line);
    } else if (key == "refl") {
      int n;
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        Hkl h;
        int m;
        r >> h[0] >> h[1] >> h[2] >> m;
        sets.back().mult[h] = m;
      }
    } else if (key == "absent") {
      int n;
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        Hkl h;
        r >> h[0] >> h[1] >> h[2];
        sets.back().absent.push_back(h);
      }
    }
  }
  return sets;
}

// One structure of structure_factors_cctbx.txt.
struct RefStructure {
  struct El {
    std::string symbol;
    int z;
    double a[5], b[5], c, bc, fp, fdp;
  };
  struct Site {
    std::string label, symbol;
    double xyz[3], occ;
    int mult;
    bool aniso;
    // An isotropic site fills u[0] alone; the other five are then unset and must not be read.
    double u[6];
  };
  std::string name;
  double cell[6];
  std::vector<std::string> ops;
  std::vector<El> elements;
  std::vector<Site> sites;
  double dmin = 0, f000 = 0;
  double wavelength = 0;  // angstrom, for a block that gives one
  std::map<Hkl, std::array<double, 2>> xray, neutron;

  // The position returned also selects the Element and the dispersion row in a Model, because
  // BuildModel adds both in this order. An unlisted symbol gives -1.
  int ElementIndex(const std::string &symbol) const {
    for (size_t i = 0; i < elements.size(); i++)
      if (elements[i].symbol == symbol) return (int)i;
    return -1;
  }
};

inline std::vector<RefStructure> ReadStructures(const std::string &file = "structure_factors_cctbx.txt") {
  std::ifstream in(Path(file.c_str()));
  std::vector<RefStructure> out;
  std::string line, key;
  // Captures the stream and the line buffer by reference, so it consumes the n rows and the outer
  // loop resumes at the next key. A repeated index keeps the last values.
  auto readF = [&](int n, std::map<Hkl, std::array<double, 2>> &m) {
    for (int i = 0; i < n && std::getline(in, line); i++) {
      std::istringstream r(line);
      Hkl h;
      std::array<double, 2> v;
      r >> h[0] >> h[1] >> h[2] >> v[0] >> v[1];
      m[h] = v;
    }
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    s >> key;
    int n = 0;
    if (key == "structure") {
      out.emplace_back();
      s >> out.back().name;
    } else if (key == "wavelength") {
      s >> out.back().wavelength;
    } else if (key == "cell") {
      for (double &v : out.back().cell) s >> v;
    } else if (key == "ops") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) out.back().ops.push_back(line);
    } else if (key == "elements") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        RefStructure::El e;
        r >> e.symbol >> e.z;
        for (double &v : e.a) r >> v;
        for (double &v : e.b) r >> v;
        r >> e.c >> e.bc >> e.fp >> e.fdp;
        out.back().elements.push_back(e);
      }
    } else if (key == "sites") {
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); i++) {
        std::istringstream r(line);
        RefStructure::Site t;
        std::string kind;
        r >> t.label >> t.symbol >> t.xyz[0] >> t.xyz[1] >> t.xyz[2] >> t.occ >> t.mult >> kind;
        t.aniso = kind == "aniso";
        // The number of values on the row depends on the kind just read: six for "aniso", one for
        // anything else.
        for (int k = 0; k < (t.aniso ? 6 : 1); k++) r >> t.u[k];
        out.back().sites.push_back(t);
      }
    } else if (key == "dmin") {
      s >> out.back().dmin;
    } else if (key == "f000") {
      s >> out.back().f000;
    } else if (key == "xray") {
      s >> n;
      readF(n, out.back().xray);
    } else if (key == "neutron") {
      s >> n;
      readF(n, out.back().neutron);
    }
  }
  return out;
}

// The phase, its element list and its dispersion table for a reference
// structure: U values (isotropic and U_cif), as the files give them.
struct Model {
  std::unique_ptr<Crystal> phase{new Crystal(3)};
  ObjVector<Element> elements;
  ArrVector<float> dispersion{3};
};

// Expects a fresh Model: only the operators are cleared, while elements, dispersion rows and sites
// are appended. A second call would leave the new sites' atomType_ pointing at the first
// structure's elements.
inline void BuildModel(const RefStructure &r, Model &m) {
  Crystal &c = *m.phase;
  SetCell(c, r.cell);
  SetOps(c, r.ops);
  c.anisoKind_ = 0;
  c.isoIsB_ = 0;
  c.anisoPresent_ = 0;
  for (const auto &e : r.elements) {
    Element *el = new Element;
    std::snprintf(el->symbol_, sizeof el->symbol_, "%s", e.symbol.c_str());
    el->number_ = e.z;
    for (int k = 0; k < 5; k++) {
      // Coefficients are interleaved as a, b pairs: a[0] and b[0] go to ab_[0] and ab_[1], a[4]
      // and b[4] to ab_[8] and ab_[9].
      el->ab_[2 * k] = e.a[k];
      el->ab_[2 * k + 1] = e.b[k];
    }
    el->c_ = e.c;
    el->bc_ = e.bc;
    m.elements.add(el);
    // One row of three per element, matching the width given to dispersion; the third column is
    // left zero.
    const float row[3] = {(float)e.fp, (float)e.fdp, 0.0f};
    m.dispersion.add(row);
  }
  for (const auto &t : r.sites) {
    XSite *s = new XSite;
    s->SetLabel(t.label.c_str());
    s->SetSymbol(t.symbol.c_str());
    for (int k = 0; k < 3; k++) s->xyz_[k] = (float)t.xyz[k];
    s->occupancy_ = (float)t.occ;
    s->multiplicity_ = (unsigned short)t.mult;
    s->atomType_ = r.ElementIndex(t.symbol);
    if (t.aniso) {
      c.anisoPresent_ = 1;
      for (int k = 0; k < 6; k++) s->aniso_[k] = (float)t.u[k];
      // Plain mean of the first three values, without the cell's angles: 0.01, 0.02 and 0.03 give
      // 0.02.
      s->isoDisp_ = (float)((t.u[0] + t.u[1] + t.u[2]) / 3.0);
    } else {
      s->isoDisp_ = (float)t.u[0];
    }
    c.sites_.add(s);
  }
}

// hmax that holds every reflection with d >= dmin.
inline void BoxFor(const double *cell, double dmin, int *hmax) {
  // An index cannot exceed cell length / d in size, whatever the cell angles. For a length of 10
  // and dmin 1.5 the quotient 6.67 is cut to 6 and raised to 7; the extra one also covers a
  // quotient rounded just below a whole number.
  for (int i = 0; i < 3; i++) hmax[i] = (int)(cell[i] / dmin) + 1;
}

// Reads row 0 unchecked, so the reflection's equivalents must already be filled in.
inline Hkl First(const StructureFactor &sf) {
  return Hkl{sf.equiv_.row(0)[0], sf.equiv_.row(0)[1], sf.equiv_.row(0)[2]};
}

}  // namespace difftest

namespace difftest {

// The shipped space-group tables.
inline bool LoadTables() { return sgtest::LoadShippedTables(); }

// A phase in setting `setting` of space group `number` with its operators.
inline void SetGroup(Crystal &c, int number, int setting) {
  // A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
  // the failure itself.
  ASSERT_TRUE(LoadTables());
  c.cell_.spgNumber_ = 1;
  c.cell_.setting_ = 1;
  // Operators are built only once the requested number has been accepted, since createSymmetryOP
  // works from the group and setting held in the cell.
  ASSERT_EQ(c.cell_.setSpgNumber(number, setting), number);
  c.cell_.createSymmetryOP();
}

}  // namespace difftest
