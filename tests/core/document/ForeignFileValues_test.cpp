// Files of other programs through the whole read road: a value that is
// missing or broken (an atom whose element cannot be known, a line inside an
// atom list that is no atom, a cell no structure can have) is refused with a
// message naming the file and the line, never replaced by a guess; legal
// shapes other programs write and read (no END record, counts after the
// keys that are no atom count, lists over several lines, a byte-order mark)
// read as those programs read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SimTestUtil.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/ReferenceBlocks.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace {

// These are the three bytes of the UTF-8 byte-order mark. It is a std::string, so joining it to a
// file text keeps the bytes apart from the text; in one literal, a hex digit right after \xBF
// would be taken into the escape.
const std::string kBom = "\xEF\xBB\xBF";

// The fixture holds one scene at a time: each Read drops the scene before it and fills a new one,
// and Sites, Site and Symbol look into the latest. The checks on a file must therefore come before
// the next Read, ExpectRead or ExpectRefused.
class ForeignFileValues : public ReadingTest {
 protected:
  // The last scene a test read has no later Read to release it, so it is released here, before the
  // base class tears down its own part.
  void TearDown() override {
    Object::Release(scene_);
    ReadingTest::TearDown();
  }
  // Reads the file through the file-open road into a fresh scene; `said`
  // gets what a refusal prints.
  int Read(const std::string &path, std::string *said = nullptr) {
    // On a test's first read scene_ is still null, and Release is called with that. Afterwards
    // this gives up the fixture's reference to the former scene, so a reference got from Site()
    // must not be kept across a Read.
    Object::Release(scene_);
    scene_ = new Scene(1);
    scene_->AddRef();
    scene_->filePath_ = path;
    // The capture has to begin before ReadFile and still be alive at err(), so that it holds both
    // what the reader prints on the way and what PrintReadError adds for a nonzero result.
    OutputCapture capture;
    const int r = ReadFile(*scene_);
    if (r != 0) PrintReadError(path, r);
    if (said) *said = OutputCapture::err();
    return r;
  }
  // A phase that does not exist counts as having no sites. A check made after a failed read thus
  // reports a wrong number instead of indexing past the phases.
  unsigned long Sites(unsigned long p = 0) const {
    return p < scene_->phases_.size() ? scene_->phases_[p]->sites_.size() : 0;
  }
  // Neither index is checked here, so callers compare Sites() first or go through Symbol(), which
  // does.
  const XSite &Site(unsigned long i, unsigned long p = 0) const { return *scene_->phases_[p]->sites_[i]; }
  // The element symbol of site i of the first phase, empty when there is none.
  std::string Symbol(unsigned long i) const { return i < Sites() ? Site(i).symbol_ : ""; }

  // The text is a std::string because most cases join a shared head to a damaged line; the other
  // two fields point to literals.
  struct Refused {
    const char *name;      // the file name (it tells the format)
    std::string text;      // the damaged file
    const char *says;      // what the message must hold besides the path
  };
  // Every case is refused, the message naming the file and the fault.
  void ExpectRefused(const std::vector<Refused> &cases) {
    // The three checks are EXPECTs, so one failing case does not hide those after it. The result
    // must be exactly -1: another nonzero code fails too, even with the right message.
    for (const Refused &c : cases) {
      const std::string path = dir_.Write(c.name, c.text);
      std::string said;
      EXPECT_EQ(Read(path, &said), -1) << c.name << ": " << c.says;
      EXPECT_NE(said.find(path), std::string::npos) << said;
      EXPECT_NE(said.find(c.says), std::string::npos) << c.name << " should say \"" << c.says << "\":\n" << said;
    }
  }
  // Every case reads, with the given number of sites in the first phase
  // that holds atoms.
  void ExpectRead(const char *name, const std::string &text, unsigned long sites) {
    // The ASSERT leaves only this helper, not the test that called it. The caller's next lines
    // still run after a failed read, which is why they ask for Symbol(), with its range check, and
    // not for Site().
    std::string said;
    ASSERT_EQ(Read(dir_.Write(name, text), &said), 0) << name << ":\n" << text << "\n" << said;
    // The search stops at the last phase even if that is empty: phases of 0 and 2 sites give p =
    // 1, and a scene without phases stays at p = 0, for which Sites gives 0. Writing p + 1 < size
    // avoids the unsigned wrap that size - 1 would have at size 0.
    unsigned long p = 0;
    while (p + 1 < scene_->phases_.size() && Sites(p) == 0) p++;
    EXPECT_EQ(Sites(p), sites) << name;
  }

  TempDir dir_;
  // Null until the first Read; from then on the fixture owns one reference to it, taken with
  // AddRef.
  Scene *scene_ = nullptr;
};

// ------------------------------------------------------------ FEFF

const char kFeffHead[] =
    "TITLE NaCl\nEDGE K\nPOTENTIALS\n  0 11 Na\n  1 17 Cl\nATOMS\n"
    "* x y z ipot tag distance number\n"
    "   0.0    0.0    0.0   0  Na   0.0   0\n"
    "  -2.82   0.0    0.0   1  Cl   2.82  1\n";
// A third good atom and the END card. In the refused cases the damaged line stands before this
// atom, so a reader that quietly ended the list at the damage would lose an atom.
const char kFeffTail[] = "   0.0    0.0   -2.82  1  Cl   2.82  3\nEND\n";

TEST_F(ForeignFileValues, FeffAtomListEndsOnlyAtACard) {
  ExpectRead("feff.inp", std::string(kFeffHead) + kFeffTail, 3);
  // A card after the list ends it; lines after it are no atoms.
  ExpectRead("feff.inp", std::string(kFeffHead) + "RPATH 5.0\nEND\n", 2);
  // The two cases that begin with nan and Inf matter on their own: their first word is made of
  // letters, as a card's is, yet it must not end the list as RPATH does above. The line of two
  // numbers checks that a missing coordinate is not filled in.
  ExpectRefused({
      {"feff.inp", std::string(kFeffHead) + "   0.0   -2.8x   0.0   1  Cl   2.82  2\n" + kFeffTail,
       "Line 10: the line in the ATOMS list is no atom"},
      {"feff.inp", std::string(kFeffHead) + "   0.0   nan   0.0   1  Cl   2.82  2\n" + kFeffTail, "Line 10"},
      {"feff.inp", std::string(kFeffHead) + "   nan   0.0   0.0   1  Cl   2.82  2\n" + kFeffTail, "Line 10"},
      {"feff.inp", std::string(kFeffHead) + "   Inf   0.0   0.0   1  Cl   2.82  2\n" + kFeffTail, "Line 10"},
      {"feff.inp", std::string(kFeffHead) + "   0.0   -2.82\n" + kFeffTail, "Line 10"},
      {"feff.inp", std::string(kFeffHead) + "   0.0   -2.82   0.0   1  Qq   2.82  2\n" + kFeffTail,
       "Line 10: the atom's tag Qq names no element"},
  });
}

// ------------------------------------------------------------ XSF

const char kXsfHead[] =
    "CRYSTAL\nPRIMVEC\n  5.64 0 0\n  0 5.64 0\n  0 0 5.64\nPRIMCOORD\n  2 1\n";

TEST_F(ForeignFileValues, XsfSpeciesNameAnElement) {
  ExpectRead("a.xsf", std::string(kXsfHead) + "11 0 0 0\nCl 2.82 2.82 2.82\n", 2);
  // A symbol in capitals and a symbol followed by a digit both have to lead to the element.
  ExpectRead("a.xsf", std::string(kXsfHead) + "NA 0 0 0\nCl1 2.82 2.82 2.82\n", 2);
  EXPECT_EQ(Symbol(0), "Na");
  // The fourth number after the species 8 is no part of the position, and the blank line with the
  // info block after it adds no atom, so two sites remain.
  ExpectRead("m.xsf", "MOLECULE\nATOMS\n8 0 0 0.1\nH 0 0.7 -0.4\n\nBEGIN_INFO\nEND_INFO\n", 2);
  // The numbers 0 and 200 lie outside the atomic numbers of the elements, and nan and inf must be
  // taken neither as numbers nor as symbols. X is refused here, while the CASTEP reader keeps it
  // as a dummy atom. The last case has a good atom after the damaged line, which must not be read
  // as if the list went on.
  ExpectRefused({
      {"a.xsf", std::string(kXsfHead) + "nan 0 0 0\nCl 2.82 2.82 2.82\n", "Line 8: the atom's species nan names no element"},
      {"a.xsf", std::string(kXsfHead) + "11 0 0 0\ninf 2.82 2.82 2.82\n", "Line 9: the atom's species inf"},
      {"a.xsf", std::string(kXsfHead) + "0 0 0 0\nCl 2.82 2.82 2.82\n", "species 0 names no element"},
      {"a.xsf", std::string(kXsfHead) + "11 0 0 0\n200 2.82 2.82 2.82\n", "species 200"},
      {"a.xsf", std::string(kXsfHead) + "11 0 0 0\nX 2.82 2.82 2.82\n", "species X"},
      {"m.xsf", "MOLECULE\nATOMS\n8 0 0 0.1\nnan 0 0.7 -0.4\n", "Line 4: the atom's species nan"},
      {"m.xsf", "MOLECULE\nATOMS\n8 0 0 0.1\n1 0 0.7x -0.4\n1 0 -0.7 -0.4\n",
       "Line 4: the line in the ATOMS block is no atom"},
  });
}

// ------------------------------------------------------------ SHELX

const char kShelxHead[] =
    "TITL NaCl\nCELL 0.71073 5.64 5.64 5.64 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\n"
    "LATT 4\nSFAC NA CL\nUNIT 4 4\n";

TEST_F(ForeignFileValues, ShelxAtomRecordsReadWhole) {
  // Instructions in any case, continued instructions, and Q peaks read.
  ExpectRead("a.ins",
             std::string(kShelxHead) + "l.s. 10\nplan 5\nSAME C1 C2 =\n   C3 C4\nFVAR 1.0\n"
                                       "NA1 1 0.0 0.0 0.0 11.0 0.02\nCL1 2 0.5 0.5 0.5 11.0 0.02\n"
                                       "Q1 1 0.25 0.25 0.25 11.0 0.05 1.2\nHKLF 4\nEND\n",
             3);
  // The numbers 3 and 0 fall just outside the two SFAC entries on either side. The columns count
  // from 1: in "NA1 1 0.0 0.0x 0.0" the first coordinate starts at column 7 and the third ends at
  // column 18, so the message spans all three coordinates and not just the broken one.
  ExpectRefused({
      {"a.ins", std::string(kShelxHead) + "NA1 x 0.0 0.0 0.0 11.0 0.02\nCL1 2 0.5 0.5 0.5 11.0 0.02\nEND\n",
       "Line 7, column 5: the atom NA1 has no element number"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 0.02\nCL1 3 0.5 0.5 0.5 11.0 0.02\nEND\n",
       "Line 8, column 5: the element number 3 of atom CL1 names no SFAC entry"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0x 0.0 11.0 0.02\nEND\n",
       "Line 7, columns 7-18: the atom NA1 does not have three coordinates"},
      {"a.res", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 0.02\nQ1 0 0.1 0.1 0.1 11.0 0.05 1.2\nEND\n",
       "Line 8, column 4: the element number 0 of atom Q1 names no SFAC entry (2 given)"},
  });
}

// ------------------------------------------------------------ FHI-aims

const char kAimsLattice[] = "lattice_vector 4 0 0\nlattice_vector 0 5 0\nlattice_vector 0 0 6\n";

TEST_F(ForeignFileValues, AimsLinesUnderUnknownKeywordsAreRefused) {
  // Keywords that belong to an atom or to the whole calculation stand between and after the atoms
  // here; they must be passed over without adding a site or ending the reading.
  ExpectRead("geometry.in",
             std::string(kAimsLattice) + "atom_frac 0 0 0 Si\ninitial_moment 0.5\nvelocity 0.1 0.2 0.3\n"
                                         "atom 2 2.5 3 O\nconstrain_relaxation .true.\nhomogeneous_field 0 0 0.1\n",
             2);
  // A misspelt keyword is refused because skipping it would change the structure: "atm_frac" would
  // lose the oxygen atom, and "lattice_vectr" would leave a cell of two vectors.
  ExpectRefused({
      {"geometry.in", std::string(kAimsLattice) + "atom_frac 0 0 0 Si\natm_frac 0.5 0.5 0.5 O\n",
       "Line 5: atm_frac is no keyword"},
      {"geometry.in", "lattice_vectr 4 0 0\nlattice_vector 0 5 0\nlattice_vector 0 0 6\natom 0 0 0 Si\n",
       "Line 1: lattice_vectr is no keyword"},
      {"geometry.in", std::string(kAimsLattice) + "atom 0 0 0 Si\natom 1 1 1 Qq\n",
       "Line 5: the species Qq of atom 2 names no element"},
  });
}

// ------------------------------------------------------------ CASTEP

const char kCastepLattice[] = "%BLOCK LATTICE_CART\n  4 0 0\n  0 4 0\n  0 0 4\n%ENDBLOCK LATTICE_CART\n";

TEST_F(ForeignFileValues, CastepSpeciesNameAnElement) {
  // Three ways to write a species: a symbol with a label after a colon, an atomic number (26 is
  // Fe), and a symbol in lower case.
  ExpectRead("a.cell",
             std::string(kCastepLattice) + "%BLOCK POSITIONS_FRAC\n  Fe:up 0 0 0\n  26 0.5 0.5 0.5\n"
                                           "  o 0.5 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
             3);
  EXPECT_EQ(Symbol(1), "Fe");
  EXPECT_EQ(Symbol(2), "O");
  // Xq begins with the letter of the dummy species X but must not be taken for it.
  ExpectRefused({
      {"a.cell", std::string(kCastepLattice) + "%BLOCK POSITIONS_FRAC\n  Fe 0 0 0\n  Qq 0.5 0.5 0.5\n"
                                               "%ENDBLOCK POSITIONS_FRAC\n",
       "Line 8: the species Qq of atom 2 names no element"},
      {"a.cell", std::string(kCastepLattice) + "%BLOCK POSITIONS_FRAC\n  Xq 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
       "Line 7: the species Xq of atom 1"},
  });
  // X is a dummy atom, a species of no known element.
  ExpectRead("a.cell", std::string(kCastepLattice) + "%BLOCK POSITIONS_FRAC\n  X 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n", 1);
  // The atom is kept as a site, but its symbol has to be one that IsPlaceholderSpecies accepts, so
  // that it does not pass for a real element.
  EXPECT_TRUE(IsPlaceholderSpecies(Symbol(0).c_str())) << Symbol(0);
}

// ------------------------------------------------------------ POSCAR

std::string Poscar(const std::string &names, const std::string &counts, const char *scale = "1.0",
                   const char *a = "4 0 0") {
  return std::string("title\n") + scale + "\n" + a + "\n0 4 0\n0 0 4\n" + names + counts + "Direct\n"
         "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n";
}

// The names are held against the counts: each count needs one name, and each name must give an
// element.
TEST_F(ForeignFileValues, PoscarNamesNameEveryElement) {
  // The part of a name after the underscore is no part of the element, so Fe_pv is Fe.
  ExpectRead("POSCAR", Poscar("Fe_pv O\n", "1 2\n"), 3);
  EXPECT_EQ(Symbol(0), "Fe");
  // Names and counts that run over several lines.
  ExpectRead("POSCAR", Poscar("Fe\nO\n", "1\n2\n"), 3);
  // Counts of 1 and 2 make site 0 Fe and sites 1 and 2 O, so the last site shows that the second
  // name and the second count were paired across the line breaks.
  EXPECT_EQ(Symbol(2), "O");
  ExpectRefused({
      {"POSCAR", Poscar("Fe\n", "1 2\n"), "Line 6: the names line names 1 species, but the counts line counts 2"},
      {"POSCAR", Poscar("Fe Qq\n", "1 2\n"), "Line 6: the names line gives Qq, which names no element"},
      {"POSCAR", Poscar("nan O\n", "1 2\n"), "gives nan"},
  });
}

// ------------------------------------------------------------ WIEN2k

std::string Wien2k(const char *zLine) {
  return std::string("NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n"
                     " 10.660000 10.660000 10.660000 90.000000 90.000000 90.000000\n"
                     "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n"
                     "          MULT= 1          ISPLIT= 2\n") +
         zLine +
         "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
         "                     0.0000000 1.0000000 0.0000000\n"
         "                     0.0000000 0.0000000 1.0000000\n";
}

TEST_F(ForeignFileValues, Wien2kNuclearChargeWhereverItStands) {
  ExpectRead("a.struct", Wien2k("Na         NPT=  781  R0=0.00010000 RMT=    2.0000   Z:  11.00000\n"), 1);
  EXPECT_EQ(Symbol(0), "Na");
  // A widened field moves Z: along the line.
  ExpectRead("a.struct", Wien2k("Na         NPT=  781  R0=0.0000100000 RMT=      2.0000   Z:  11.00000\n"), 1);
  EXPECT_EQ(Symbol(0), "Na");
  // The line still names the atom Na in both cases. The refusal shows that a charge that is zero
  // or left out is not replaced by an element guessed from that name.
  ExpectRefused({
      {"a.struct", Wien2k("Na         NPT=  781  R0=0.00010000 RMT=    2.0000   Z:   0.00000\n"),
       "Line 7: atom group 1 gives no nuclear charge Z"},
      {"a.struct", Wien2k("Na         NPT=  781  R0=0.00010000 RMT=    2.0000\n"), "Line 7"},
  });
}

// ------------------------------------------------------------ cube

std::string Cube(const char *axisA, const char *atom) {
  return std::string("cube\nfile\n    2    0.0 0.0 0.0\n") + axisA +
         "    2    0.0 2.0 0.0\n    2    0.0 0.0 2.0\n" + atom + "    1    1.0 1.0 1.0 1.0\n"
         "1 2 3 4\n5 6 7 8\n";
}

TEST_F(ForeignFileValues, CubeAtomLinesReadWhole) {
  ExpectRead("a.cube", Cube("    2    2.0 0.0 0.0\n", "    8    8.0 0.0 0.0 0.0\n"), 2);
  // The second case has the number, the charge and only two coordinates. A reader that took
  // numbers without regard to line ends would use the 1 that starts the next line as z and shift
  // all that follows.
  ExpectRefused({
      {"a.cube", Cube("    2    2.0 0.0 0.0\n", "    0    8.0 0.0 0.0 0.0\n"),
       "Line 7: the atomic number 0 names no element"},
      {"a.cube", Cube("    2    2.0 0.0 0.0\n", "    8    8.0 0.0 0.0\n"), "Line 7: atom 1 of 2"},
  });
}

// ------------------------------------------------------------ cells

TEST_F(ForeignFileValues, CellsNoStructureCanHaveAreRefused) {
  const std::string cif =
      "data_x\n_cell_length_a 1e30\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\n";
  // The first length stands in columns 39-46, eight characters wide, so "1e30" is padded with four
  // blanks. Keep the widths when editing this text, or the values move out of the columns the
  // message names.
  const std::string cssr =
      " REFERENCE STRUCTURE = 00000   A,B,C =    1e30   5.000   5.000\n"
      "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   1   0 Na\n\n\n"
      "   1Na1      0.00000   0.00000   0.00000    0   0   0   0   0   0   0   0   0.000   1\n";
  ExpectRefused({
      {"a.cif", cif, "The cell length a is 1e+30 A, outside 0.1 to 1e5 A"},
      {"a.cssr", cssr, "Line 1, columns 39-46: the cell length a is 1e+30 A"},
      {"a.ins", "TITL x\nCELL 0.7 5 1e30 5 90 90 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n",
       "Line 2, columns 12-15: the CELL card gives the cell length b = 1e+30 A"},
      {"a.ins", "TITL x\nCELL 0.7 5 5 0.01 90 90 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n",
       "the cell length c = 0.01 A, outside 0.1 to 1e5 A"},
      {"a.cube", Cube("    2    1e30 0.0 0.0\n", "    8    8.0 0.0 0.0 0.0\n"), "Line 4: the grid's edge a"},
      {"POSCAR", Poscar("Fe O\n", "1 2\n", "1.0", "0.001 0 0"), "Line 3: lattice vector a is 0.001 A long"},
      {"CHGCAR", Poscar("Fe O\n", "1 2\n", "1.0", "0.001 0 0") + "\n 2 2 2\n1 2 3 4 5 6 7 8\n",
       "Line 3: lattice vector a is 0.001 A long"},
      {"LOCPOT", Poscar("Fe O\n", "1 2\n", "0.0001") + "\n 2 2 2\n1 2 3 4 5 6 7 8\n",
       "Line 3: lattice vector a is 0.0004 A long"},
      {"geometry.in", "lattice_vector 1e6 0 0\nlattice_vector 0 5 0\nlattice_vector 0 0 6\natom 0 0 0 Si\n",
       "Line 1: lattice vector a is 1e+06 A long"},
  });
  // The edges at the limits still make cells.
  ExpectRead("POSCAR", Poscar("Fe O\n", "1 2\n", "1.0", "0.1 0 0"), 3);
}

// Angles that put two edges almost on one line (gamma 179.999 once went on
// to a bond search of 1.6e16 MB) are refused on the road of every format,
// by the one cell check, naming the angle.
TEST_F(ForeignFileValues, FlatCellsAreRefusedNamingTheAngle) {
  // The lengths are ordinary here, so only the angle can cause the refusal.
  const std::string cssr =
      " REFERENCE STRUCTURE = 00000   A,B,C =    5.000   5.000   6.000\n"
      "   ALPHA,BETA,GAMMA =  90.000  90.000 179.999    SPGR =    P1\n   1   0 Na\n\n\n"
      "   1Na1      0.00000   0.00000   0.00000    0   0   0   0   0   0   0   0   0.000   1\n";
  ExpectRefused({
      {"a.cssr", cssr, "The cell angle gamma of 179.999 (with alpha 90 and beta 90) makes the lattice translation"},
      {"a.ins", "TITL x\nCELL 0.7 5 5 6 90 179.999 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n",
       "The cell angle beta of 179.999"},
  });
  // The same card with 120 in place of 179.999 reads, which shows that an oblique angle alone is
  // not refused.
  ExpectRead("a.ins", "TITL x\nCELL 0.7 5 5 6 90 120 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", 1);
}

// ------------------------------------------------------------ legal files

// A UTF-8 byte-order mark before the first line, and CR LF or CR line ends,
// leave what a file says as it was.
TEST_F(ForeignFileValues, ByteOrderMarksAndLineEndsReadAsWithout) {
  // Each case is a small file that reads as it stands. That reading, with plain LF ends, gives the
  // values the other three shapes are compared with.
  struct Case {
    const char *name;
    std::string text;
  } cases[] = {
      {"a.pdb",
       "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N  \n"
       "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C  \nEND\n"},
      {"a.cssr",
       " REFERENCE STRUCTURE = 00000   A,B,C =   8.000   9.000  10.000\n"
       "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   2   0 NaCl\n\n\n"
       "   1Na1      0.10000   0.20000   0.30000    0   0   0   0   0   0   0   0   0.000   1\n"
       "   2Cl1      0.60000   0.70000   0.80000    0   0   0   0   0   0   0   0   0.000   1\n"},
      {"a.xyz", "2\nwater\nO 0.0 0.0 0.1\nH 0.0 0.7 -0.4\n"},
      {"a.cif",
       "data_x\n_cell_length_a 5.1\n_cell_length_b 5.2\n_cell_length_c 5.3\n_cell_angle_alpha 90\n"
       "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\nNa1 0.1 0.2 0.3\nCl1 0.6 0.7 0.8\n"},
      {"POSCAR", Poscar("Fe O\n", "1 2\n")},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 0.02\nCL1 2 0.5 0.5 0.5 11.0 0.02\nEND\n"},
      {"feff.inp", std::string(kFeffHead) + kFeffTail},
      {"a.xsf", std::string(kXsfHead) + "11 0 0 0\nCl 2.82 2.82 2.82\n"},
      {"a.cell", std::string(kCastepLattice) + "%BLOCK POSITIONS_FRAC\n  Fe 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n"},
      {"geometry.in", std::string(kAimsLattice) + "atom_frac 0.1 0.2 0.3 Si\n"},
      {"a.struct", Wien2k("Na         NPT=  781  R0=0.00010000 RMT=    2.0000   Z:  11.00000\n")},
      {"a.cube", Cube("    2    2.0 0.0 0.0\n", "    8    8.0 0.0 0.0 0.0\n")},
      {"CONFIG", "title\n 0 1\n 5 0 0\n 0 5 0\n 0 0 5\nNa+ 1\n 0.1 0.2 0.3\nCl- 2\n 1.1 1.2 1.3\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain = c.text, crlf, cr;
    for (char ch : plain) {
      // Both branches have to be std::string, since "\r\n" is two characters; in the CR text below
      // each line end stays one character and a char is enough.
      crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      cr += ch == '\n' ? '\r' : ch;
    }
    std::string said;
    ASSERT_EQ(Read(dir_.Write(c.name, plain), &said), 0) << said;
    // Where the first phase holds no atoms they are looked for in the second; if that has none
    // either, the ASSERT on n stops the test. The cell is taken from the first phase in both
    // cases.
    unsigned long p = Sites(0) ? 0 : 1;
    const unsigned long n = Sites(p);
    ASSERT_GT(n, 0u);
    const float a = scene_->phases_[0]->cell_.cellParam_[0];
    // The symbol, the cell length and the coordinates are copied, because the next Read releases
    // the scene they come from.
    const std::string symbol = Site(0, p).symbol_;
    float first[3];
    for (int k = 0; k < 3; k++) first[k] = Site(0, p).xyz_[k];
    // These labels follow the order of the texts in the loop below, and kind steps through them; a
    // text added there needs its label here at the same place.
    const char *kinds[3] = {"mark, LF", "mark, CR LF", "CR"};
    int kind = 0;
    for (const std::string &text : {kBom + plain, kBom + crlf, cr}) {
      SCOPED_TRACE(kinds[kind++]);
      EXPECT_EQ(Read(dir_.Write(c.name, text), &said), 0) << said;
      EXPECT_EQ(Sites(p), n);
      // Without this the Site(0, p) below could index a phase or a site that the failed reading
      // never made. The other shapes are still tried.
      if (Sites(p) != n) continue;
      // The values are compared exactly, not within a tolerance: the digits in the file are the
      // same, so the numbers read from them must be too.
      EXPECT_EQ(scene_->phases_[0]->cell_.cellParam_[0], a);
      EXPECT_EQ(std::string(Site(0, p).symbol_), symbol);
      for (int k = 0; k < 3; k++) EXPECT_EQ(Site(0, p).xyz_[k], first[k]);
    }
  }
}

// Files of shapes that ase writes or reads, against what ase reads from
// them (tools/fixtures/make_legal_reader_fixtures.py).
TEST_F(ForeignFileValues, LegalShapesReadAsAseReadsThem) {
  const std::string folder = std::string(NORIX_TEST_DATA_DIR) + "formats/legal/";
  const auto refs = ReadReferenceBlocks<simtest::RefStructure>(folder + "reference.txt", simtest::ReadStructureLine);
  // If the reference file were cut short or empty, the loop would check little or nothing and
  // still pass.
  ASSERT_GE(refs.size(), 8u);
  for (const auto &entry : refs) {
    SCOPED_TRACE(entry.first);
    const simtest::RefStructure &ref = entry.second;
    std::string said;
    EXPECT_EQ(Read(folder + entry.first, &said), 0) << said;
    EXPECT_EQ(Sites(), ref.sites.size());
    // The sites are compared index by index, so they are touched only when both lists are equally
    // long.
    if (Sites() != ref.sites.size()) continue;
    const Crystal &phase = *scene_->phases_[0];
    // A molecule has no cell to compare, and its coordinates are held to the reference by a plain
    // difference; those of a crystal go through FracDiff with a closer tolerance.
    if (!ref.molecule) {
      for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-4);
    }
    for (size_t i = 0; i < ref.sites.size(); i++) {
      EXPECT_EQ(std::string(Site(i).symbol_), ref.sites[i].symbol) << i;
      for (int k = 0; k < 3; k++) {
        if (ref.molecule) {
          EXPECT_NEAR(Site(i).xyz_[k], ref.sites[i].x[k], 1e-4) << i;
        } else {
          EXPECT_NEAR(simtest::FracDiff(Site(i).xyz_[k], ref.sites[i].x[k]), 0.0, 1e-6) << i;
        }
      }
    }
  }
}

// The end of the file ends a PDB file's atoms, but a record cut inside its
// columns is refused; a DL_POLY CONFIG's atoms are counted by their records,
// and a record cut short is refused.
TEST_F(ForeignFileValues, FilesCutInsideARecordAreRefused) {
  const std::string atom = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N  \n";
  // This record has no line end, so each cut below is also the end of the file. Cuts after columns
  // 54, 60 and 66 fall behind z, the occupancy and the temperature factor, and the record reads.
  // Cuts at 50, 57 and 63 fall inside those fields and leave "-5", "1" and "0", which still look
  // like numbers, so the reader has to go by the columns.
  const std::string last = "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C";
  ExpectRead("a.pdb", atom + last + "\n", 2);
  ExpectRead("a.pdb", atom + last.substr(0, 66), 2);
  ExpectRead("a.pdb", atom + last.substr(0, 60), 2);
  ExpectRead("a.pdb", atom + last.substr(0, 54), 2);
  const std::string config = "title\n 1 1 7 0.5E-03\n 5 0 0\n 0 5 0\n 0 0 5\nNa+ 1\n 0.1 0.2 0.3\n 1 2 3\n"
                             "Cl- 2\n 1.1 1.2 1.3\n 4 5 6\n";
  ExpectRead("CONFIG", config, 2);
  ExpectRefused({
      {"a.pdb", atom + last.substr(0, 50), "Line 2, columns 31-54: atom record 2 ends inside its coordinates"},
      {"a.pdb", atom + last.substr(0, 57), "Line 2, columns 55-60: the last atom record ends inside column 57"},
      {"a.pdb", atom + last.substr(0, 63), "ends inside column 63"},
      {"CONFIG", config.substr(0, config.size() - 4), "Line 11: the record of atom 2 is cut short: its velocity line"},
      {"CONFIG", config.substr(0, config.size() - 7), "The record of atom 2 is cut short"},
      {"CONFIG", config.substr(0, config.size() - 12), "Line 10: atom 2 (Cl-) does not have a line of three finite"},
  });
}

}  // namespace
