// Files of every reader of the file-type table, opened as the program opens
// them and written to CIF: a file that gives no displacement value for its
// sites gives "?" in the CIF, never the stand-in written as a value of the
// file; a format whose files always give the value passes it on. XTL,
// CrystalMaker text and MXDORTO files once gave "Biso 1.000000".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// The displacement column of the site loop of a CIF this system wrote: one
// value per site row.
std::vector<std::string> DisplacementColumn(const std::string &cif) {
  // One pass over the lines, steered by two flags: inSiteLoop says the current loop has a site
  // label among its tags, rows says its first data row has been met. The rows end at a blank line,
  // at the next loop_ or at the end of the text.
  std::istringstream in(cif);
  std::vector<std::string> tags, values;
  bool inSiteLoop = false, rows = false;
  size_t column = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) {
      // A blank line closes the site loop only once rows were read; before that it means nothing.
      if (rows) break;
      continue;
    }
    if (first == "loop_") {
      if (rows) break;
      // Drops the tags gathered so far, single items such as cell lengths included, so that an
      // index in tags is a word's place in a row of this loop.
      tags.clear();
      inSiteLoop = false;
      continue;
    }
    // Tags count only until the first row, since the column is settled there.
    if (first[0] == '_' && !rows) {
      tags.push_back(first);
      if (first == "_atom_site_label") inSiteLoop = true;
      continue;
    }
    // Passes over the rows of other loops and lines such as the data_ heading.
    if (!inSiteLoop) continue;
    if (!rows) {
      rows = true;
      // tags.size() stands for "no displacement column": a row of normal length has no such word
      // and yields "(none)", which is not "?", so a kNone case fails if the writer drops the
      // column.
      column = tags.size();
      // With the tags label, x, y, z and U the column is 4, and the row "Na1 0 0 0 ?" gives "?".
      // Either the U or the B tag will do.
      for (size_t k = 0; k < tags.size(); k++)
        if (tags[k] == "_atom_site_U_iso_or_equiv" || tags[k] == "_atom_site_B_iso_or_equiv") column = k;
    }
    // The first word has already left the stream and must be put back as word 0, or every index
    // would be off by one.
    std::vector<std::string> row{first};
    for (std::string w; words >> w;) row.push_back(w);
    values.push_back(column < row.size() ? row[column] : std::string("(none)"));
  }
  return values;
}

// The directory macro must end in a slash, as nothing is put between it and "formats/".
std::string Fixture(const std::string &name) { return ReadText(std::string(NORIX_TEST_DATA_DIR) + "formats/" + name); }

class NoDisplacementValues : public ReadingTest {
 protected:
  OutputCapture quiet_;
  // Shared by all the cases: the grid file stays beside the GAMESS input, and out.cif is written
  // anew by each export.
  TempDir dir_;
};

// Two atoms stand side by side and their coordinates run downwards: the averages of Si1 are
// 0.1000, 0.1200 and 0.1300. The numbers in brackets are deviations, which must not turn up as
// displacement values.
const char kMxdorto06[] =
    " Cell dimensions (Angstrom, degree)\n"
    "I a  10.1234 (+-0.0020) alpha  90.000 (+-0.050)\n"
    "I b   9.8765 (+-0.0010) x beta  91.000 none\n"
    "I c   7.5000 plain gamma 90.000\n"
    "   AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES\n"
    " skipped\n"
    "Si1  0.1000 (0.0010) 0.1100 O1   0.2000 (0.0020) 0.2100\n"
    "0.1200 (0.0012) 0.1 0.2200 (0.0022) 0.2\n"
    "0.1300 (0.0013) 0.1 0.2300 (0.0023) 0.2\n"
    "\n";

const char kMxdorto07[] =
    "t,x\n1 1\nNa\n1\n\n\n\n                       4.00000   4.00000   4.00000   0.00000   0.00000   0.00000\n"
    "no tensor\n   0.10000   0.20000   0.30000\n";

const char kTidy[] =
    " STRUCTURE TIDY result\n WARNING : check the setting\n of the input\n"
    " Standardisation x,y,z origin 0.5 0.5 0.5\n Standardisation gamma/gamma(min) = 1.0000\n"
    " Cell: 5.64 5.64 5.64 90 90 90\n Na(1)  0.0  0.0  0.0  4a\n Cl1  0.5  0.5  0.5  4b\n\n"
    " Results:\n Axes changed to : a,b,c\n  225) F m -3 m      cF8   NaCl\n";

const char kAsse[] =
    "LATTICE\n  TYPE FCC\n  ALAT 10.0 10.0 10.0\n  ANGLE 90 90 90\nEND\natoms\n  Fe1 frac 0.5 0.5 0.5\n"
    "  o   frac 0.1 0.2 0.3\nend\n";

const char kScat[] =
    "water cluster\n  8  1   1.0   2.0   3.0\n  1  1   2.0   2.0   3.0\n  1  1   0.0   0.0   0.0\n"
    "---------------\nsome line\n  1   Unit of length\ntrailing\n";

// The atom rows stop after z, so they lack even the occupancy that the heading line announces.
const char kAmcWithoutValues[] =
    "Spinel\nHand-made entry\n      8.0832   8.0832   8.0832   90.000   90.000   90.000   Fd-3m\n"
    "atom        x          y          z         occ\nMg       .12500     .12500     .12500\n"
    "O        .26240     .26240     .26240\n";

// The PARM heading ends at the occupancy column, with no column for a displacement value.
const char kIcsdWithoutValues[] =
    "COL  ICSD Collection Code 99901\nNAME Magnesium aluminium oxide\n"
    "CELL a=8.0832(2) b=8.0832(2) c=8.0832(2) alpha=90.0 beta=90.0 gamma=90.0\n"
    "SGR  F d -3 m Z (227) - cubic\nPARM Atom__No OxStat Wyck -----X----- -----Y----- -----Z----- -SOF-\n"
    "  Mg  1   2.000 8a     1/8         1/8         1/8\n  O   1  -2.000 32e    0.2624(12)  0.2624(12)  0.2624(12)\n";

const char kCryWithoutValues[] =
    "300 Rutile TiO2\n800      4.5937  0.0002   4.5937  0.0002   2.9587  0.0003  90.000  0.000\n"
    "810      90.00   -0.01 90.000   0.000\n900   P 42/m n m\n"
    "1200 Ti   1  4.0  Ti4+      0.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n"
    "1200 O    1 -2.0  O2-       0.30479 0.00010 0.30479 -0.00020 0.00000 0.00000\n9999 end of file\n";

// Each atom has its A record only; the B record, where GSAS keeps the displacement values, is
// absent.
const char kGsasWithoutValues[] =
    "     EXPR  DESCR  GSAS experiment file written by hand\nCRS1    PNAM  Rutile\n"
    "CRS1  ABC     4.593700  4.593700  2.958700\nCRS1  ANGLES 90.000000 90.000000 90.000000\n"
    "CRS1  SG SYM  P 42/m n m\n"
    "CRS1  AT  1ATI          0.000000  0.000000  0.000000  1.000000   TI1       \n"
    "CRS1  AT  2AO           0.304790  0.304790  0.000000  1.000000   O1        \n";

const char kXtl[] =
    "TITLE rock salt\nCELL\n5.64 5.64 5.64 90 90 90\nSYMMETRY LABEL  Fm-3m\nATOMS\nNAME X Y Z\n"
    "Na 0 0 0\nCl 0.5 0.5 0.5\nEOF\n";

const char kCrystalMaker[] =
    "TITL rock salt\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0 0 0\nCl Cl1 0.5 0.5 0.5\n";

// The site loop declares no U or B tag at all, so the "?" must come from the writer.
const char kCifWithoutValues[] =
    "data_x\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n"
    "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\nCl1 0.5 0.5 0.5\n";

// The atom lines end at the occupancy 11, which in SHELX means 1 held fixed (10 + 1); the U that
// would follow is left out.
const char kShelxWithoutValues[] =
    "TITL x\nCELL 0.7 5.64 5.64 5.64 90 90 90\nLATT 4\nSFAC Na Cl\nNA1 1 0 0 0 11\nCL1 2 0.5 0.5 0.5 11\nEND\n";

// The atom records end at column 60, with the occupancy; the B field would fill columns 61-66.
const char kPdbWithoutValues[] =
    "CRYST1    5.640    5.640    5.640  90.00  90.00  90.00 P 1           1\n"
    "HETATM    1 NA   NA      1       0.000   0.000   0.000  1.00\n"
    "HETATM    2 CL   CL      2       2.820   2.820   2.820  1.00\nEND\n";

// kSome asks for at least one "?" and at least one value in the same file.
enum { kNone, kAll, kSome };

}  // namespace

TEST_F(NoDisplacementValues, EveryReaderOfTheTable) {
  const struct Case {
    // Some readers go by the whole name (POSCAR, CONFIG, f01), others by the extension, so one
    // text can serve twice: ase.vasp is read under both kinds of name.
    const char *name;  // the file's name, which chooses the reader
    std::string text;
    int values;        // the sites with a value of the file: kNone, kAll, kSome
  } cases[] = {
      // Formats that carry no displacement values.
      {"rocksalt.xtl", kXtl, kNone},
      {"rocksalt.cmt", kCrystalMaker, kNone},
      {"md06.dat", kMxdorto06, kNone},
      {"run07.dat", kMxdorto07, kNone},
      {"r.sto", kTidy, kNone},
      {"a.ass", kAsse, kNone},
      {"f01", kScat, kNone},
      {"sample.fdt", Fixture("db/sample.fdt"), kNone},
      {"sample.csd", Fixture("db/sample.csd"), kNone},
      {"triclinic.cssr", Fixture("records/triclinic.cssr"), kNone},
      {"chloroethanol.mol", Fixture("records/chloroethanol.mol"), kNone},
      {"formaldehyde.mld", Fixture("records/formaldehyde.mld"), kNone},
      {"c6h6.cc1", Fixture("molecule/c6h6_obabel.cc1"), kNone},
      {"ethanol.xyz", Fixture("molecule/ethanol_ase.xyz"), kNone},
      {"ase.vasp", Fixture("sim/ase.vasp"), kNone},
      {"POSCAR", Fixture("sim/ase.vasp"), kNone},
      {"ase.cube", Fixture("sim/ase.cube"), kNone},
      {"ase.struct", Fixture("sim/ase.struct"), kNone},
      {"ase.xsf", Fixture("sim/ase.xsf"), kNone},
      {"CONFIG", Fixture("sim/ase_CONFIG"), kNone},
      {"ase.cell", Fixture("sim/ase_frac.cell"), kNone},
      {"g.inp", Fixture("sim/ase_gamess.inp"), kNone},
      {"GEOMETRY.OUT", Fixture("sim/elk_GEOMETRY.OUT"), kNone},
      {"geometry.in", Fixture("sim/geometry_frac.in"), kNone},
      {"feff.inp", Fixture("sim/pymatgen_feff.inp"), kNone},
      // Formats whose sites may lack the value: a file without it.
      {"noU.cif", kCifWithoutValues, kNone},
      {"noU.res", kShelxWithoutValues, kNone},
      {"noB.pdb", kPdbWithoutValues, kNone},
      {"noU.amc", kAmcWithoutValues, kNone},
      {"noB.ics", kIcsdWithoutValues, kNone},
      {"noB.cry", kCryWithoutValues, kNone},
      {"noU.exp", kGsasWithoutValues, kNone},
      // Formats whose files always give the value, as these do.
      {"spinel.amc", Fixture("db/spinel.amc"), kAll},
      {"keyword.ics", Fixture("db/keyword.ics"), kAll},
      {"rutile.cry", Fixture("records/rutile.cry"), kAll},
      {"two_phases.exp", Fixture("records/two_phases.exp"), kAll},
      {"olivine.min", Fixture("records/olivine.min"), kAll},
      {"two_sites.ins", Fixture("kelmor/two_sites.ins"), kAll},
      {"standardised.lst", Fixture("kelmor/standardised.lst"), kNone},
      {"refined.lst", Fixture("kelmor/refined.lst"), kSome},
      {"p21c.ins", Fixture("shelx/p21c.ins"), kAll},
  };
  // The GAMESS input takes its box from the grid file beside it.
  std::string mmp = "box\n 2 2 2\n -5 -5 -5\n 5 5 5\n";
  // One value for each point of the 2 x 2 x 2 grid declared above.
  for (int i = 0; i < 8; i++) mmp += "1\n";
  dir_.Write("g.mmp", mmp);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test if a fixture came back empty. It stands before the scene is made; from there
    // on only EXPECT checks are used, so the Release at the end of the round is reached after a
    // failed check too.
    ASSERT_FALSE(c.text.empty());
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = dir_.Write(c.name, c.text);
    // The read problem outlives a read; cleared here, the message printed below belongs to this
    // file.
    IO::ClearReadProblem();
    const int read = ReadFile(*scene);
    EXPECT_EQ(read, 0) << IO::ReadProblem();
    // A file that does not read has failed already; its export is skipped and the remaining cases
    // still run.
    if (read == 0) {
      scene->Build(nullptr, 1);
      // The phase of the sites first, as the batch road writes it (a cube
      // file's grid stands in a phase of its own).
      const long sites = FirstPhaseWithSites(*scene);
      // Index 0 means the sites already lead, and the scene itself is exported; only a later phase
      // needs a reordered view.
      Scene *view = sites > 0 ? PhaseFirst(*scene, static_cast<int>(sites)) : nullptr;
      const std::string cif = dir_ / "out.cif";
      EXPECT_TRUE(export_data(EXPORT_CIF, 0, cif, view ? *view : *scene, 0)) << quiet_.err();
      // The view is a separate object from PhaseFirst, with its own release; the scene is released
      // at the end of the round.
      if (view) Object::Release(view);
      const std::vector<std::string> column = DisplacementColumn(ReadText(cif));
      // Without this check an empty column would pass as kNone and as kAll, both comparing 0 with
      // 0.
      EXPECT_FALSE(column.empty());
      size_t unknown = 0;
      for (const std::string &v : column) unknown += v == "?" ? 1 : 0;
      if (c.values == kNone) {
        EXPECT_EQ(unknown, column.size()) << ReadText(cif);
      } else if (c.values == kAll) {
        EXPECT_EQ(unknown, 0u) << ReadText(cif);
      } else {
        // Both bounds are strict: of four sites, one to three may be "?", but not none and not all
        // four.
        EXPECT_TRUE(unknown > 0 && unknown < column.size()) << ReadText(cif);
      }
    }
    Object::Release(scene);
  }
  // Leaves no message of the last case behind for the tests that run later in this process.
  IO::ClearReadProblem();
}
