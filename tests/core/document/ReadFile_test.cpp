// Format codes of file names, and the read dispatch: missing and unreadable
// files, names no rule knows, the looks into the content, and the refresh
// of the scene after a read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/model/BondRule.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace {

TEST(CheckFormat, CodesOfNames) {
  struct Case {
    const char *name;
    int code;
  } cases[] = {
      {"a.cif", 3}, {"a.CIF", 3}, {"a.mcif", 4}, {"a.cifx", 3}, {"dir.x/a.cif", 3},
      {"POSCAR", 36}, {"POSCARS", 37}, {"CHG", 20}, {"CHGCAR", 20}, {"CHGCAR_spin", 20},
      {"xCHG", -1}, {"REVCON", 30}, {"CONFIG_1", 30}, {"SCATf01", 25}, {"LOCPOT", 20},
      {"CONTCAR", 36}, {"README", -1}, {"GEOMETRY.OUT", 32}, {"geometry.out", 32},
      {"run.out", 39}, {"x.xr", 31}, {"feff.inp", 27}, {"FEFF.inp", 27}, {"g.inp", 10},
      {"model.mmp", 10}, {"a.3ed", 43}, {"a.lned", 43}, {"a.ed", -2}, {"run.nrxt", 57},
      {"a.dor", 40}, {"a.den", 41}, {"a.rho3d", 44}, {"a.scat", 42}, {"a.vasp", 20},
      {"a.cmtx", 5}, {"a.ins", 17}, {"a.res", 18}, {"geometry.in", 19}, {"a.norix", 0},
      {"a.tqs", 0}, {"a.NORIX", 0}, {"a.cell", 34}, {"a.charg_frm", 35}, {"a.pdb", 16},
      {"a.ent", 16}, {"a.struct", 21}, {"a.xsf", 22}, {"a.xyz", 23}, {"a.ass", 24},
      {"06.dat", 26}, {"a.xtl", 28}, {"a.lst", 29}, {"a.sto", 33}, {"a.ggrid", 50},
      {"a.pgrid", 51}, {"a.m3d", 49}, {"a.xplor", 48}, {"a.fou", 47}, {"a.grd", 46},
      {"a.eb", 45}, {"a.cube", 11}, {"a.amc", 1}, {"a.cc1", 2}, {"a.unknown", -2},
      {"a.", -2}, {"a.exp", 8}, {"a.csd", 9}, {"a.fdt", 9}, {"a.ics", 12}, {"a.mol", 13},
      {"a.min", 14}, {"a.mld", 15}, {"a.cry", 6}, {"a.cssr", 7},
  };
  for (const Case &c : cases) EXPECT_EQ(check_format(c.name), c.code) << c.name;
}

// A VASP file name anywhere in a name makes it a VASP file, before the
// extension rules ("POSCAR" holds "sca", a grid extension); a name ending in
// one of the formats' own extensions (a file written from a POSCAR) keeps
// its format, and "CHG" counts only as a word of its own.
TEST(CheckFormat, VaspNamesAnywhere) {
  struct Case {
    const char *name;
    int code;
  } cases[] = {
      {"Fe3O4.POSCAR", 36}, {"Fe3O4.poscar", 36}, {"x.CONTCAR", 36}, {"POSCAR.relaxed", 36},
      {"POSCAR_Fe3O4", 36}, {"run/Fe3O4_CONTCAR", 36}, {"x.POSCARS", 37},
      {"x.LOCPOT", 20}, {"x.ELFCAR", 20}, {"x.PARCHG", 20}, {"x.AECCAR0", 20},
      {"AECCAR2", 20}, {"Li.CHG", 20}, {"CHG_up", 20}, {"x.CHGCAR", 20}, {"CHGCAR.1", 20},
      {"CONTCAR.cif", 3}, {"POSCAR.norix", 0}, {"POSCAR.vasp", 20}, {"CHGCAR.xsf", 22},
      {"POSCAR.nrxt", 57}, {"POSCAR_dir/a.cif", 3}, {"xCHGy.unknown", -2}, {"a.scat", 42},
  };
  for (const Case &c : cases) EXPECT_EQ(check_format(c.name), c.code) << c.name;
}

// A name that no rule knows is reported as such, with the names and
// extensions that are known; other failures keep their messages.
TEST(CheckFormat, UnknownNamesAreReportedWithTheKnownOnes) {
  struct Case {
    const char *path;
    int code;
    const char *says;
  } cases[] = {
      {"/data/a.unknown", -2, "not a known file type: a.unknown\n"},
      {"/data/README", -2, "not a known file type: README\n"},
      {"/data/a.cif", -2, "This file type is not supported"},
      {"/data/a.cif", -1, "Check the format"},
  };
  for (const Case &c : cases) {
    OutputCapture out;
    PrintReadError(c.path, c.code);
    const std::string text = out.err() + out.out();
    EXPECT_NE(text.find(c.says), std::string::npos) << c.path << ": " << text;
    const bool unknown = std::strstr(c.says, "not a known") != nullptr;
    EXPECT_EQ(text.find("POSCAR") != std::string::npos, unknown) << text;
    EXPECT_EQ(text.find("cif,") != std::string::npos, unknown) << text;
  }
}

class ReadDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    scene_ = new Scene(1);
    scene_->AddRef();
    savedBonds_ = defParam.startupBondSearch_;
    savedSpecs_ = defParam.bondSpecs_;
    ASSERT_TRUE(LoadShippedElements());
  }
  void TearDown() override {
    Object::Release(scene_);
    defParam.startupBondSearch_ = savedBonds_;
    defParam.bondSpecs_ = savedSpecs_;
  }
  int Read(const std::string &path) {
    scene_->filePath_ = path;
    return ReadFile(*scene_);
  }
  TempDir dir_;
  Scene *scene_ = nullptr;
  int savedBonds_ = 0;
  ObjVector<BondSpec> savedSpecs_;
};

const char kCif[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n";

TEST_F(ReadDispatch, MissingUnknownAndUnreadable) {
  OutputCapture quiet;
  // Missing files are told before any reader, whatever the code.
  EXPECT_EQ(readdata(kFormatXr, dir_ / "none.xr", 0, *scene_), -4);
  EXPECT_EQ(Read(dir_ / "none.cif"), -4);
  // Names no rule knows are unsupported types, with or without extension.
  EXPECT_EQ(Read(dir_.Write("README", "text\n")), -2);
  EXPECT_EQ(Read(dir_.Write("a.unknown", "text\n")), -2);
  EXPECT_EQ(scene_->formatCode_, -2);
  // Known names without a structure reader are invalid content.
  EXPECT_EQ(Read(dir_.Write("run.out", "text\n")), -1);
  EXPECT_EQ(Read(dir_.Write("x.xr", "text\n")), -1);
  EXPECT_EQ(readdata(kFormatDen, dir_.Write("a.den", "x\n"), 0, *scene_), -1);
  if (geteuid() != 0) {
    const std::string locked = dir_.Write("locked.cif", kCif);
    chmod(locked.c_str(), 0);
    EXPECT_EQ(Read(locked), -3);
  }
}

TEST_F(ReadDispatch, CifReadRefreshesTheScene) {
  OutputCapture quiet;
  scene_->style_.background_[0] = 10;
  scene_->style_.background_[1] = 20;
  scene_->style_.background_[2] = 30;
  defParam.startupBondSearch_ = 0;
  ASSERT_EQ(Read(dir_.Write("NaCl.CIF", kCif)), 0);
  EXPECT_EQ(scene_->fileName_, "NaCl.CIF");
  EXPECT_EQ(scene_->formatCode_, 3);
  ASSERT_EQ(scene_->atomTypes_.size(), 2u);
  EXPECT_EQ(scene_->atomTypes_[0]->number_ + scene_->atomTypes_[1]->number_, 11 + 17);
  const unsigned char fog[4] = {10, 20, 30, 1};
  EXPECT_EQ(std::memcmp(scene_->style_.fogColour_, fog, 4), 0);
  EXPECT_NE(scene_->dataFlags_ & Crystal::HAS_SITES, 0);
  // The setting is off: no default bond specifications.
  EXPECT_TRUE(scene_->phases_[0]->bondSpecs_.empty());
}

TEST_F(ReadDispatch, DefaultBondsFollowTheSetting) {
  OutputCapture quiet;
  {
    defParam.bondSpecs_.clear();
    BondSpec *spec = new BondSpec;
    BondSpec::SetName(spec->a1_, "Na");
    BondSpec::SetName(spec->a2_, "Cl");
    spec->maxLength_ = 3.0f;
    defParam.bondSpecs_.add(spec);
  }
  defParam.startupBondSearch_ = 1;
  ASSERT_EQ(Read(dir_.Write("NaCl.cif", kCif)), 0);
  EXPECT_FALSE(scene_->phases_[0]->bondSpecs_.empty());
}

TEST_F(ReadDispatch, PoscarsWithCifTagsIsReadAsCif) {
  OutputCapture quiet;
  ASSERT_EQ(Read(dir_.Write("POSCARS", kCif)), 0);
  EXPECT_EQ(scene_->formatCode_, 37);
  EXPECT_EQ(scene_->phases_[0]->sites_.size(), 2u);
}

TEST_F(ReadDispatch, ReopenReadsTheFileAgain) {
  OutputCapture quiet;
  defParam.startupBondSearch_ = 0;
  Document doc(1);
  doc.GetCurrent()->filePath_ = dir_.Write("NaCl.cif", kCif);
  ASSERT_EQ(doc.ReopenFile(), 0);
  EXPECT_EQ(doc.GetCurrent()->phases_[0]->sites_.size(), 2u);
  EXPECT_EQ(doc.GetCurrent()->formatCode_, 3);
}

// Readers that report no result of their own: a read that put nothing into
// the scene is invalid content, not an empty structure.
int ReadsNothing(const std::string &, Scene &) { return 0; }
int ReadsOneSite(const std::string &, Scene &scene) {
  XSite *site = new XSite;
  site->SetSymbol("Fe");
  site->SetLabel("Fe1");
  scene.phases_[0]->sites_.add(site);
  return 0;
}
int Unsupported(const std::string &, Scene &) { return -2; }

TEST_F(ReadDispatch, ReadersWithoutResultMustReadSomething) {
  OutputCapture quiet;
  const std::string path = dir_.Write("geometry.in", "no atoms here\n");
  StructureReader old = SetStructureReader(19, ReadsNothing);
  EXPECT_EQ(Read(path), -1);
  SetStructureReader(19, ReadsOneSite);
  EXPECT_EQ(Read(path), 0);
  // A reader that cannot read the format at all still says so.
  SetStructureReader(19, Unsupported);
  EXPECT_EQ(Read(path), -2);
  SetStructureReader(19, old);
}

// The kind of a code's row decides its reader: a structure code reaches the
// reader in its slot, a grid code is no structure (readdata refuses it), so
// a new format of either kind may take any free code.
TEST_F(ReadDispatch, TheRowsKindDecidesTheReader) {
  OutputCapture quiet;
  const std::string path = dir_.Write("any.txt", "text\n");
  // The codes whose files are looked into before a reader is chosen.
  const int looked[] = {kFormatGamess, kFormatFeff, kFormatMxdorto, kFormatPoscars};
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    SCOPED_TRACE(t->name);
    if (t->kind == FileKind::Volumetric || t->kind == FileKind::Script) {
      EXPECT_EQ(readdata(t->code, path, 0, *scene_), -1);
      continue;
    }
    if (t->kind != FileKind::Structure || !t->reader ||
        std::find(std::begin(looked), std::end(looked), t->code) != std::end(looked))
      continue;
    scene_->phases_[0]->sites_.clear();
    StructureReader old = SetStructureReader(t->code, ReadsOneSite);
    EXPECT_EQ(readdata(t->code, path, 0, *scene_), 0);
    EXPECT_EQ(scene_->phases_[0]->sites_.size(), 1u);
    SetStructureReader(t->code, old);
  }
}

// ".ins" files: a TITL or ZERR line makes a SHELX file, anything else is a
// KELMOR input file (which this text is not).
TEST_F(ReadDispatch, InsFilesByContent) {
  OutputCapture quiet;
  const std::string body =
      "CELL 0.71073 5.64 5.64 5.64 90 90 90\nZERR 4 0 0 0 0 0 0\nLATT 4\nSFAC Na Cl\n"
      "Na1 1 0 0 0 10.02083 0.01\nCl1 2 0.5 0.5 0.5 10.02083 0.01\nEND\n";
  ASSERT_EQ(Read(dir_.Write("shelx.ins", "TITL NaCl\n" + body)), 0);
  EXPECT_EQ(scene_->formatCode_, 17);
  EXPECT_EQ(scene_->phases_[0]->sites_.size(), 2u);
  std::string noMarks = body;
  noMarks.erase(noMarks.find("ZERR"), noMarks.find("LATT") - noMarks.find("ZERR"));
  EXPECT_EQ(Read(dir_.Write("kelmor.ins", noMarks)), -1);
}

}  // namespace
