// Every block of the native file written and read back; the fields that are
// read with a fixed width; the states of generated objects re-applied after
// the build; files of older versions read into the current model; the
// upgrade of old bond specifications.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/PropertyUpdate.h"
#include "core/scene/Scene.h"
#include "core/util/TextSource.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"
#include "support/FileText.h"
#include "support/NativeText.h"

namespace {

const char kNaCl[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
    "Na1 Na 0 0 0 0.01\nCl1 Cl 0.5 0.5 0.5 0.02\n";

class NativeBlocks : public ReadingTest {
 protected:
  Scene *Load(const std::string &path) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    scene->filePath_ = path;
    result_ = ReadFile(*scene);
    owned_.add(scene);
    Object::Release(scene);
    return result_ == 0 ? scene : nullptr;
  }
  Scene *LoadText(const std::string &name, const std::string &text) {
    return Load(dir_.Write(name, text));
  }
  OutputCapture quiet_;
  TempDir dir_;
  ObjVector<Scene> owned_;
  int result_ = 0;
};

BondSpec *Spec(const char *a, const char *b, float lo, float hi, int search, int boundary,
               unsigned short flags, unsigned char style) {
  BondSpec *s = new BondSpec;
  BondSpec::SetName(s->a1_, a);
  BondSpec::SetName(s->a2_, b);
  s->minLength_ = lo;
  s->maxLength_ = hi;
  s->searchMode_ = search;
  s->boundaryMode_ = boundary;
  s->flags_ = flags;
  s->style_ = style;
  s->radius_ = 0.125f;
  s->width_ = 2.5f;
  s->colour_[0] = 10;
  s->colour_[1] = 20;
  s->colour_[2] = 30;
  return s;
}

// A scene with something in every block: comment, title with keywords,
// forms, drawing range and cutoff planes, bond specifications, site looks,
// displacement tensors, vectors, lattice planes, layer placement, a second
// phase without a cell, atom types, view, hydrogen-bond values and style.
void FillScene(Scene &scene, const std::string &folder) {
  scene.comment_ = "first line\nsecond line, with STRUC and CRYSTAL in it";
  Crystal &p = *scene.phases_[0];
  p.title_ = "A CRYSTAL title that says SBOND";
  p.orffePath_ = folder + "/orffe/out.lis";
  Form *f = new Form;
  f->hkl_[0] = 1; f->hkl_[1] = 1; f->hkl_[2] = 0; f->dist_ = 2.5;
  const unsigned char fc[4] = {1, 2, 3, 4};
  std::memcpy(f->colour_, fc, 4);
  f->flags_ = HKLPlane::EQUIVALENTS | HKLPlane::LABEL_SHOWN;
  p.forms_.add(f);
  Form *g = new Form;
  g->hkl_[0] = 0; g->hkl_[1] = 0; g->hkl_[2] = 1; g->dist_ = 1.25; g->flags_ = 0;
  p.forms_.add(g);
  const unsigned char formColour[4] = {9, 8, 7, 6};
  std::memcpy(p.formColour_, formColour, 4);
  const float range[6] = {-0.5f, 1.5f, 0, 1, -0.25f, 1.25f};
  std::memcpy(p.range_, range, sizeof range);
  Slice *cut = new Slice;
  cut->hkl_[0] = 1; cut->hkl_[1] = 1; cut->hkl_[2] = 1; cut->dist_ = 0.75; cut->flags_ = 0;
  p.cutPlanes_.add(cut);
  p.bondSpecs_.add(Spec("Na", "Cl", 0.5f, 3.1f, 0, 1, BondSpec::ALWAYS | BondSpec::SHOW_POLY, 1));
  p.bondSpecs_.add(Spec("Na1", "Cl1", 0.0f, 2.9f, 1, 2, BondSpec::ALWAYS | BondSpec::BY_LABEL, 3));
  XSite &na = *p.sites_[0];
  na.radius_ = 0.75f;
  const unsigned char sc[4] = {100, 110, 120, 255}, pc[4] = {5, 6, 7, 80};
  std::memcpy(na.colour_, sc, 4);
  std::memcpy(na.polyColour_, pc, 4);
  na.flags_ |= XSite::LABEL_SHOWN;
  na.charge_ = 1.0f;
  na.xyzEsd_[0] = 0.0012f;
  p.anisoPresent_ = 1;
  p.anisoKind_ = 0;
  for (unsigned long i = 0; i < p.sites_.size(); i++)
    for (int k = 0; k < 6; k++) p.sites_[i]->aniso_[k] = 0.01f * (k + 1) + 0.1f * i;
  AtomArrow *arrow = new AtomArrow;
  arrow->comp_[0] = 0.1f; arrow->comp_[1] = 0.0f; arrow->comp_[2] = -0.2f;
  arrow->flags_ = AtomArrow::FROM_SURFACE | AtomArrow::POLAR;
  arrow->radius_ = 0.2f;
  const unsigned char ac[4] = {200, 100, 50, 255};
  std::memcpy(arrow->colour_, ac, 4);
  arrow->siteIds_.push_back(1);
  const int row[5] = {2, 3, 0, 1, -1};
  arrow->atomRows_.add(row);
  p.arrows_.add(arrow);
  Slice *plane = new Slice;
  plane->hkl_[0] = 1; plane->hkl_[1] = -1; plane->hkl_[2] = 2; plane->dist_ = 0.5;
  const unsigned char lc[4] = {11, 22, 33, 44};
  std::memcpy(plane->colour_, lc, 4);
  plane->flags_ = 0;
  p.planes_.add(plane);
  UnitCell &c = p.cell_;
  c.layerTransRef_ = 0;
  c.layerOrientRef_ = 0;
  c.layerOrientFlags_ = 0x5;
  c.layerPoint_[0] = 0.5f;
  c.layerTarget_[2] = 1.5f;
  c.layerUp_[1] = 1.0f;
  c.layerRefUp_[0] = 1.0f;
  p.layerMatrix_.RotateZ(30.0);
  p.layerOrigin_[1] = 2.0f;
  c.cellEsd_[0] = 0.002f;

  Crystal *molecule = new Crystal(3);
  molecule->cell_.latticeId_ = -1;
  molecule->title_ = "water";
  XSite *o = new XSite;
  o->SetSymbol("O");
  o->SetLabel("O1");
  o->xyz_[2] = 0.5f;
  molecule->sites_.add(o);
  scene.phases_.add(molecule);
  scene.update_atom_type(false);
  scene.atomTypes_[0]->radius_ = 1.75f;
  scene.atomTypes_[0]->colour_[0] = 77;
  scene.atomTypes_[0]->polyColour_[3] = 99;

  scene.view_.RotateX(20.0);
  scene.view_.RotateY(-35.0);
  scene.translation_[0] = 1.5f;
  scene.translation_[1] = -2.25f;
  scene.viewSpare_ = 0.125f;
  scene.zoom_ = 1.75f;
  scene.style_.hbondFirst_ = 3;
  scene.style_.hbondSecond_ = 4;
  scene.style_.bondRadius_ = 0.33f;
  scene.style_.background_[0] = 12;
  scene.style_.modelKind_ = 2;
}

TEST_F(NativeBlocks, EveryBlockSurvivesWriteAndRead) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene) << result_;
  FillScene(*scene, dir_.path());
  const std::string first = dir_ / "full.norix";
  ASSERT_EQ(save_data(first, *scene), 1);
  const std::string text = ReadText(first);
  // Stored paths are relative to the native file; vectors are written in
  // angstrom along the cell axes.
  EXPECT_NE(text.find("IMPORT_ORFFE\norffe/out.lis\n"), std::string::npos);
  EXPECT_NE(text.find("    0.56400    0.00000   -1.12800 1\n"), std::string::npos);
  EXPECT_NE(text.find("\nMOLECULE\n"), std::string::npos);

  Scene *back = Load(first);
  ASSERT_TRUE(back) << result_;
  ASSERT_EQ(back->phases_.size(), 2u);
  const Crystal &p = *back->phases_[0];
  EXPECT_EQ(back->comment_, scene->comment_ + "\n");
  EXPECT_EQ(p.title_, scene->phases_[0]->title_);
  EXPECT_EQ(p.orffePath_, dir_.path() + "/orffe/out.lis");
  ASSERT_EQ(p.forms_.size(), 2u);
  EXPECT_EQ(p.forms_[0]->flags_, HKLPlane::EQUIVALENTS | HKLPlane::LABEL_SHOWN);
  EXPECT_DOUBLE_EQ(p.forms_[1]->dist_, 1.25);
  EXPECT_EQ(p.formColour_[3], 6);
  EXPECT_FLOAT_EQ(p.range_[4], -0.25f);
  ASSERT_EQ(p.cutPlanes_.size(), 1u);
  EXPECT_DOUBLE_EQ(p.cutPlanes_[0]->dist_, 0.75);
  ASSERT_EQ(p.bondSpecs_.size(), 2u);
  EXPECT_EQ(p.bondSpecs_[1]->flags_, BondSpec::ALWAYS | BondSpec::BY_LABEL);
  EXPECT_STREQ(p.bondSpecs_[1]->a1_, "Na1");
  EXPECT_EQ(p.bondSpecs_[0]->colour_[2], 30);
  EXPECT_EQ(p.sites_[0]->flags_ & (XSite::OWN_LOOK | XSite::LABEL_SHOWN),
            XSite::OWN_LOOK | XSite::LABEL_SHOWN);
  EXPECT_EQ(p.sites_[0]->polyColour_[3], 80);
  EXPECT_EQ(p.anisoPresent_, 1);
  ASSERT_EQ(p.arrows_.size(), 1u);
  const AtomArrow &a = *p.arrows_[0];
  EXPECT_NEAR(a.comp_[0], 0.1f, 1e-6);
  EXPECT_NEAR(a.comp_[2], -0.2f, 1e-6);
  EXPECT_EQ(a.flags_, AtomArrow::FROM_SURFACE | AtomArrow::POLAR);
  ASSERT_EQ(a.siteIds_.size(), 1u);
  ASSERT_EQ(a.atomRows_.rows(), 1u);
  EXPECT_EQ(a.atomRows_.row(0)[4], -1);
  EXPECT_EQ(a.colour_[1], 100);
  ASSERT_EQ(p.planes_.size(), 1u);
  EXPECT_EQ(p.planes_[0]->colour_[3], 44);
  EXPECT_DOUBLE_EQ(p.planes_[0]->dist_, 0.5);
  EXPECT_EQ(p.cell_.layerOrientFlags_, 0x5);
  EXPECT_NEAR(p.layerMatrix_(0, 1), scene->phases_[0]->layerMatrix_(0, 1), 1e-6);
  EXPECT_EQ(back->phases_[1]->cell_.latticeId_, -1);
  EXPECT_NEAR(back->zoom_, 1.75f, 1e-6);
  EXPECT_EQ(back->style_.hbondSecond_, 4);
  EXPECT_EQ(back->style_.modelKind_, 2);
  EXPECT_EQ(back->atomTypes_[0]->polyColour_[3], 99);

  // A second write of what was read gives the same file.
  const std::string second = dir_ / "again.norix";
  ASSERT_EQ(save_data(second, *back), 1);
  EXPECT_EQ(text, ReadText(second));
}

// Each section that ends with a closing line, cut before it, is refused,
// naming the section: when it lost its last lines and its closing line (what
// follows would be read as more of it, or it would end as if whole, a site
// or a value fewer), and when the file ends inside it.
TEST_F(NativeBlocks, SectionsCutBeforeTheirClosingLineAreRefused) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene) << result_;
  FillScene(*scene, dir_.path());
  scene->phases_[0]->cell_.createSymmetryOP();
  scene->style_.isoLevels_.add(new IsoLevel);
  const std::string path = dir_ / "full.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  const std::string text = ReadText(path);
  ASSERT_TRUE(Load(path)) << result_;
  // Each section and the start of the closing line the writer gives it
  // (the first of the vectors' closes the list of the first vector).
  const char *const sections[][3] = {
      {"SYMOP", " -1.0 -1.0 -1.0", "(SYMOP)"},     {"STRUC", "  0 0 0 0 0 0 0\n", "(STRUC)"},
      {"THERI", "  0 0 0\n", "(THERI)"},           {"THERM", "  0 0 0 0 0 0 0 0\n", "(THERM)"},
      {"SHAPE", "  0       0", "(SHAPE)"},         {"BOUND", "  0   0   0   0  0\n", "(BOUND)"},
      {"SBOND", "  0 0 0 0\n", "(SBOND)"},         {"SITET", "  0 0 0 0 0 0\n", "(SITET)"},
      {"VECTR", " 0 0 0 0 0\n", "(VECTR)"},        {"VECTT", " 0 0 0 0 0\n", "(VECTT)"},
      {"SPLAN", "  0   0   0   0\n", "(SPLAN)"},   {"ATOMT", "  0 0 0 0 0 0\n", "(ATOMT)"},
      {"ISURF", "  0   0   0   0\n", "(ISURF)"},   {"<!-- COMMENT --", "-- END COMMENT -->", "inside the comment"}};
  for (const auto &section : sections) {
    const char *key = section[0];
    SCOPED_TRACE(key);
    const size_t keyLine = text.find(std::string("\n") + key);
    ASSERT_NE(keyLine, std::string::npos);
    // The lines of the section, from the one after the keyword to its
    // closing line.
    const size_t first = text.find('\n', keyLine + 1) + 1;
    size_t closing = first, before = std::string::npos;
    while (text.compare(closing, std::strlen(section[1]), section[1]) != 0) {
      before = closing;
      closing = text.find('\n', closing) + 1;
      ASSERT_NE(closing, 0u);
    }
    ASSERT_NE(before, std::string::npos) << "a section with lines";
    const size_t next = text.find('\n', closing) + 1;
    const std::string lost = text.substr(0, before) + text.substr(next);
    const std::string cut = text.substr(0, text.find('\n', first) + 1);
    for (const std::string &damaged : {lost, cut}) {
      IO::ClearReadProblem();
      EXPECT_FALSE(LoadText("damaged.norix", damaged));
      EXPECT_NE(IO::ReadProblem().find(section[2]), std::string::npos) << IO::ReadProblem();
    }
  }
  IO::ClearReadProblem();
}

TEST_F(NativeBlocks, EmptyListsAndClosingLines) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene);
  const std::string path = dir_ / "empty.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("VECTR\n 0 0 0 0 0\nVECTT\n"), std::string::npos);
  EXPECT_NE(text.find("LBLAT\n -1\n"), std::string::npos);
  EXPECT_NE(text.find("SHAPE\n  0       0       0       0   0.000000  0 "), std::string::npos);
  // No anisotropic values: no THERT and THERM.
  EXPECT_EQ(text.find("THERM"), std::string::npos);
}

namespace {

// The lines of a text, each with its line end.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// The line with word `word` (from 0) replaced by `by`.
std::string WithWord(const std::string &line, size_t word, const std::string &by) {
  size_t at = 0;
  for (size_t k = 0;; k++) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line[at] == '\n') return std::string();
    const size_t end = line.find_first_of(" \t\n", at);
    if (k == word) return line.substr(0, at) + by + line.substr(end);
    at = end;
  }
}

}  // namespace

// A number of any block that holds text is refused, naming the block and
// the line. Read as they stood, such values left their field and those
// after it as they were: a cell length "abc" gave a cell of 1 along b and
// c, a coordinate "abc" put the site at the origin.
TEST_F(NativeBlocks, TextWhereANumberBelongsIsRefused) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene) << result_;
  FillScene(*scene, dir_.path());
  const std::string path = dir_ / "full.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  const std::vector<std::string> lines = SplitLines(ReadText(path));
  ASSERT_TRUE(Load(path)) << result_;
  const struct {
    const char *key;  // the keyword line (its first word), first in the file
    size_t line;      // the line after it that is damaged (0: the keyword line)
    size_t word;      // the word of that line made text
    const char *what;
  } cases[] = {
      {"GROUP", 1, 0, "the space group (GROUP) of phase 1"},
      {"SYMOP", 1, 4, "the symmetry operators (SYMOP) of phase 1"},
      {"TRANM", 0, 1, "the change of basis (TRANM) of phase 1"},
      {"TRANM", 1, 5, "the change of basis (TRANM) of phase 1"},
      {"LTRANSL", 2, 1, "the layer translation (LTRANSL) of phase 1"},
      {"LORIENT", 1, 2, "the layer orientation (LORIENT) of phase 1"},
      {"LORIENT", 3, 5, "the layer orientation (LORIENT) of phase 1"},
      {"LMATRIX", 2, 1, "the layer matrix (LMATRIX) of phase 1"},
      {"LMATRIX", 5, 2, "the layer matrix (LMATRIX) of phase 1"},
      {"CELLP", 1, 0, "the cell (CELLP) of phase 1"},
      {"CELLP", 1, 1, "the cell (CELLP) of phase 1"},
      {"CELLP", 2, 5, "the cell (CELLP) of phase 1"},
      {"STRUC", 1, 3, "the site list (STRUC) of phase 1"},
      {"STRUC", 1, 4, "the site list (STRUC) of phase 1"},
      {"STRUC", 2, 3, "the site list (STRUC) of phase 1"},
      {"THERI", 0, 1, "the isotropic displacement parameters (THERI) of phase 1"},
      {"THERI", 2, 2, "the isotropic displacement parameters (THERI) of phase 1"},
      {"THERI", 3, 2, "the isotropic displacement parameters (THERI) of phase 1"},
      {"THERT", 0, 1, "the kind of the anisotropic values (THERT) of phase 1"},
      {"THERM", 1, 7, "the anisotropic displacement parameters (THERM) of phase 1"},
      {"THERM", 3, 0, "the anisotropic displacement parameters (THERM) of phase 1"},
      {"SHAPE", 1, 4, "the crystal shape (SHAPE) of phase 1"},
      {"BOUND", 1, 2, "the drawing range (BOUND) of phase 1"},
      {"BOUND", 2, 3, "the cutoff planes (BOUND) of phase 1"},
      {"SBOND", 1, 4, "the bond specifications (SBOND) of phase 1"},
      {"SBOND", 2, 14, "the bond specifications (SBOND) of phase 1"},
      {"SITET", 1, 2, "the looks of the sites (SITET) of phase 1"},
      {"VECTR", 1, 2, "the vectors (VECTR) of phase 1"},
      {"VECTR", 2, 2, "the vectors (VECTR) of phase 1"},
      {"VECTT", 1, 1, "the looks of the vectors (VECTT) of phase 1"},
      {"SPLAN", 1, 4, "the lattice planes (SPLAN) of phase 1"},
      {"LBLAT", 1, 0, "the list LBLAT of phase 1"},
      {"DLPLY", 1, 0, "the list DLPLY of phase 1"},
      {"ATOMT", 1, 2, "the atom types (ATOMT)"},
      {"SCENE", 1, 2, "the view (SCENE)"},
      {"SCENE", 7, 0, "the view (SCENE)"},
      {"HBOND", 0, 2, "the hydrogen-bond values (HBOND)"},
      {"MODEL", 0, 1, "the display style (STYLE), at its MODEL line"},
      {"ATOMP", 1, 1, "the display style (STYLE), at its ATOMP line"},
      {"LABEL", 0, 2, "the display style (STYLE), at its LABEL line"},
      {"LIGHT2", 3, 1, "the display style (STYLE), at its LIGHT line"},
      {"HKLPM", 2, 0, "the display style (STYLE), at its HKLPM line"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.line) + " " +
                 std::to_string(c.word));
    size_t at = 0;
    const std::string key = c.key;
    while (at < lines.size() && lines[at] != key + "\n" && lines[at].rfind(key + " ", 0) != 0)
      at++;
    ASSERT_LT(at + c.line, lines.size());
    at += c.line;
    std::vector<std::string> damaged = lines;
    damaged[at] = WithWord(lines[at], c.word, "abc");
    ASSERT_FALSE(damaged[at].empty()) << lines[at];
    std::string text;
    for (const std::string &l : damaged) text += l;
    IO::ClearReadProblem();
    EXPECT_FALSE(LoadText("damaged.norix", text));
    EXPECT_EQ(IO::ReadProblem(), "Line " + std::to_string(at + 1) + ": in " + c.what +
                                     ", \"abc\" stands where a number belongs.")
        << lines[at];
  }
  IO::ClearReadProblem();
}

// A file of the current layout always ends with the whole style: one that
// ends before its last line is cut, wherever that is, and the last section
// read is named. Such files were read with the blocks after the cut left
// out (no bonds, no displacement parameters, the default style). Files of
// older layouts that end after any block read as before.
TEST_F(NativeBlocks, FilesCutShortAreRefused) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene) << result_;
  FillScene(*scene, dir_.path());
  const std::string path = dir_ / "full.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  const std::string text = ReadText(path);
  ASSERT_TRUE(Load(path)) << result_;
  // Every line end, and every 19th byte.
  std::vector<size_t> cuts;
  for (size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1))
    cuts.push_back(at + 1);
  for (size_t at = 30; at < text.size(); at += 19) cuts.push_back(at);
  cuts.push_back(text.size() - 1);  // the last line end lost
  int accepted = 0;
  for (size_t cut : cuts) {
    if (LoadText("cut.norix", text.substr(0, cut))) {
      accepted++;
      ADD_FAILURE() << "cut at byte " << cut << " of " << text.size() << " was read";
    }
  }
  EXPECT_EQ(accepted, 0);

  const struct {
    const char *after;  // the cut follows the first line that begins so
    const char *problem;
  } named[] = {
      {"  0 0 0\n", "the file ends inside or after the THERI section of phase 1, before the "
                    "display style (STYLE) that ends every file of its version: the file is cut "
                    "there."},
      {"HBOND", "the file ends inside or after the HBOND section, before the display style"},
      {"LIGHT2", "the file ends inside the display style (STYLE), after its LIGHT lines, before "
                 "the lattice-plane material (HKLPM)"},
  };
  for (const auto &c : named) {
    SCOPED_TRACE(c.after);
    const size_t at = text.find(std::string("\n") + c.after);
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('\n', at + 1) + 1;
    IO::ClearReadProblem();
    EXPECT_FALSE(LoadText("cut.norix", text.substr(0, end)));
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();

  // The same file as an older layout from 2.9.0 on, whose writers ended
  // every file with the STYLE block too: cut after the displacement
  // parameters, it is refused. Files of a layout before 2.9.0 may end
  // after any block: cut there, such a file still reads (its first phase
  // is the one such a file has before any phase line).
  std::string old = text;
  const size_t shape = old.find("\nSHAPE\n");
  ASSERT_NE(shape, std::string::npos);
  for (const char *version : {"3.2.0", "2.9.5"}) {
    SCOPED_TRACE(version);
    old.replace(old.find("#NORIX_FORMAT_VERSION ") + 22, 5, version);
    EXPECT_FALSE(LoadText("old.norix", old.substr(0, shape + 1)));
  }
  old.replace(old.find("2.9.5"), 5, "2.8.0");
  Scene *back = LoadText("old.norix", old.substr(0, shape + 1));
  ASSERT_TRUE(back) << result_;
  EXPECT_EQ(back->phases_.back()->sites_.size(), 2u);
  EXPECT_EQ(back->phases_.back()->anisoPresent_, 1);
}

// The hidden-object lists of older files (DELOB: three counted lists) are
// applied after the build; the read checks that they hold numbers.
TEST_F(NativeBlocks, HiddenObjectListsHoldNumbers) {
  const std::string head =
      "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\nGROUP\n1 1 P 1\n"
      "CELLP\n4 4 4 90 90 90\n0 0 0 0 0 0\nSTRUC\n  1 Fe Fe1 1.0 0 0 0 1a 1\n 0 0 0 0\n"
      "  0 0 0 0 0 0 0\nDELOB\n";
  ASSERT_TRUE(LoadText("d.norix", NativeEnded(head + "2\n 0 3\n0\n\n1\n 0\n"))) << result_;
  IO::ClearReadProblem();
  EXPECT_FALSE(LoadText("d.norix", NativeEnded(head + "2\n 0 x3\n0\n\n1\n 0\n")));
  EXPECT_EQ(IO::ReadProblem(),
            "Line 19: in the hidden objects (DELOB) of phase 1, \"x3\" stands where a number "
            "belongs.");
  IO::ClearReadProblem();
}

TEST_F(NativeBlocks, FixedFieldsAndOddValues) {
  // Words longer than their fields (lines are cut at 255 characters).
  const std::string longWord(40, 'Q');
  const std::string hugeWord(300, 'Q');
  Scene *scene = LoadText(
      "odd.norix",
      "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nodd\n\nGROUP\n"
      "2 1 " + hugeWord + " " + longWord + " " + longWord + " " + longWord + "\n"
      "CELLP\n5 6 7 90 90 90\n0 0 0 0 0 0\n"
      "STRUC\n  1 Fe3+ " + longWord + " 1.0 0.1 0.2 0.3 2i\n 0 0 0 0\n  0 0 0 0 0 0 0\n"
      "THERI 5\n  1 x 0.5\n  0 0 0\n"
      "THERT 1\nTHERM\n  1 x 0.1 0.2 0.3 0.4 0.5 0.6\n  0 0 0 0 0 0 0 0\n"
      "SBOND\n  1 " + longWord + " O 0.0 1.8 0 1 1 1 0 0.1 1.0 300 0 0\n  0 0 0 0\n"
      "SPLAN\n  1 1 0 0 0.5 300 1 2 3\n  0 0 0 0\n"
      "IMPORT_DENSITY 1000000\nx missing.grd\n\n" + NativeStyleEnd());
  ASSERT_TRUE(scene) << result_;
  const Crystal &p = *scene->phases_[0];
  EXPECT_LT(std::strlen(p.cell_.spgName_), sizeof p.cell_.spgName_);
  ASSERT_EQ(p.sites_.size(), 1u);
  EXPECT_EQ(std::string(p.sites_[0]->label_), longWord.substr(0, 10));
  EXPECT_STREQ(p.sites_[0]->symbol_, "Fe3+");
  EXPECT_FLOAT_EQ(p.sites_[0]->xyz_[2], 0.3f);
  EXPECT_EQ(p.sites_[0]->wyckoff_, 'i');
  EXPECT_EQ(p.isoIsB_, 1);  // THERI 5
  EXPECT_FLOAT_EQ(p.sites_[0]->isoDisp_, 0.5f);
  EXPECT_EQ(p.anisoPresent_, 1);
  EXPECT_EQ(p.anisoKind_, 1);
  EXPECT_FLOAT_EQ(p.sites_[0]->aniso_[5], 0.6f);
  ASSERT_EQ(p.bondSpecs_.size(), 1u);
  EXPECT_EQ(std::string(p.bondSpecs_[0]->a1_), longWord.substr(0, 10));
  EXPECT_EQ(p.bondSpecs_[0]->flags_, 13);  // flag values 1 and 1
  EXPECT_EQ(p.bondSpecs_[0]->colour_[0], 44);  // 300 as a byte
  EXPECT_EQ(p.planes_[0]->colour_[0], 44);
  EXPECT_LE(p.densityResolution_, 16);
}

TEST_F(NativeBlocks, MagneticSettingsByCatalogueNumber) {
  // A magnetic setting of space group 14 written and read back.
  const int g = 14, n = nSpgSetting[g - 1];
  ASSERT_GT(spaceGroup[g - 1].size(), static_cast<unsigned long>(n + 3));
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene);
  UnitCell &cell = scene->phases_[0]->cell_;
  cell.setMagnetic(true);
  cell.setSpgNumber(g, n + 3);
  ASSERT_EQ(cell.setting_, n + 3);
  const std::string path = dir_ / "mag.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  EXPECT_NE(ReadText(path).find("MAGNETIC_CRYSTAL"), std::string::npos);
  Scene *back = Load(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->phases_[0]->cell_.isMagnetic());
  EXPECT_EQ(back->phases_[0]->cell_.setting_, n + 3);

  // A catalogue number outside the group's settings.
  Scene *bad = LoadText("bad.norix",
                        NativeEnded("#NORIX_FORMAT_VERSION 3.3.0\n\nMAGNETIC_CRYSTAL\n\nGROUP\n14 99999 P 21/c\n"));
  ASSERT_TRUE(bad);
  const UnitCell &b = bad->phases_[0]->cell_;
  EXPECT_EQ(b.setting_, n + 1);
  EXPECT_EQ(b.latticeId_, 0);
  EXPECT_STREQ(b.spgName_, "Custom");
}

// Labels and hidden objects of the generated model come back after the
// build, by their positions in the generated lists.
TEST_F(NativeBlocks, SavedObjectStatesAreAppliedAfterTheBuild) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene);
  scene->phases_[0]->bondSpecs_.add(Spec("Na", "Cl", 0.0f, 3.0f, 0, 1, BondSpec::ALWAYS, 1));
  scene->Build(nullptr, 1);
  Crystal &p = *scene->phases_[0];
  ASSERT_GT(p.atoms_.size(), 6u);
  ASSERT_GT(p.bonds_.size(), 3u);
  p.atoms_[2]->flags_ |= XAtom::LABEL_SHOWN;
  p.atoms_[5]->flags_ &= ~XAtom::SHOWN;
  p.bonds_[3]->flags_ &= ~Bond::SHOWN;
  const std::string path = dir_ / "states.norix";
  ASSERT_EQ(save_data(path, *scene), 1);

  Scene *back = Load(path);
  ASSERT_TRUE(back);
  back->Build(nullptr, 1);
  Crystal &q = *back->phases_[0];
  // A label the build gives that the file does not list goes away.
  q.atoms_[0]->flags_ |= XAtom::LABEL_SHOWN;
  // The pass over the file's text in memory; the build below takes the
  // road through the path.
  const std::string saved = ReadText(path);
  ASSERT_EQ(ReadFromMemory(saved.data(), saved.size(), [&](FILE *f) {
              get_spin_from_stream(f, *back);
              return 0;
            }),
            0);
  EXPECT_TRUE(q.atoms_[2]->flags_ & XAtom::LABEL_SHOWN);
  EXPECT_FALSE(q.atoms_[0]->flags_ & XAtom::LABEL_SHOWN);
  EXPECT_FALSE(q.atoms_[5]->flags_ & XAtom::SHOWN);
  EXPECT_TRUE(q.atoms_[4]->flags_ & XAtom::SHOWN);
  EXPECT_FALSE(q.bonds_[3]->flags_ & Bond::SHOWN);
  EXPECT_TRUE(q.bonds_[2]->flags_ & Bond::SHOWN);

  // The build of a native scene in mode 2 applies them itself.
  Scene *built = Load(path);
  ASSERT_TRUE(built);
  built->Build(nullptr, 2);
  EXPECT_TRUE(built->phases_[0]->atoms_[2]->flags_ & XAtom::LABEL_SHOWN);
  EXPECT_FALSE(built->phases_[0]->bonds_[3]->flags_ & Bond::SHOWN);
}

// A document with every kind of object and setting changed from its
// default, saved and opened again as the program opens a file (read, then
// built in mode 2), gives back what the user set: lattice and cutoff planes
// at the distance typed in, sites, polyhedra, bond specifications and atom
// types hidden in the object lists, labels, the comment and the powder
// pattern's wavelengths, besides every block of the file.
TEST_F(NativeBlocks, WhatTheUserSetComesBackOnReopening) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene) << result_;
  FillScene(*scene, dir_.path());
  Crystal &p = *scene->phases_[0];
  // Lattice planes (1 1 1) typed as 1 x d and as 3 angstrom.
  const double d111 = 5.64 / std::sqrt(3.0);
  // The second is repeated by the symmetry operations.
  for (double distance : {d111, 3.0}) {
    Slice *plane = new Slice;
    plane->hkl_[0] = plane->hkl_[1] = plane->hkl_[2] = 1;
    plane->dist_ = distance;
    plane->w_ = distance / d111;
    plane->flags_ = distance == 3.0 ? HKLPlane::EQUIVALENTS : 0;
    p.planes_.add(plane);
  }
  // The second bond specification makes the bonds of the same pair by
  // label, without polyhedra of its own.
  p.bondSpecs_[1]->searchMode_ = 0;
  p.bondSpecs_[1]->boundaryMode_ = 1;
  DataSet *powder = new DataSet;
  powder->CreateExpCond(0);
  powder->CreateObsData(0);
  powder->expCond_->wavelengths_ = {0.709317, 0.713607};
  powder->expCond_->intensities_ = {1.0, 0.5};
  scene->dataSets_.add(powder);

  scene->Build(nullptr, 1);
  ASSERT_GT(p.atoms_.size(), 0u);
  ASSERT_GT(p.bonds_.size(), 0u);
  ASSERT_GT(p.polyhedra_.size(), 0u);
  // Hidden in the object lists: site Cl1 with its atom type, the polyhedra
  // of site Na1, the bonds of the second specification.
  const unsigned long cl = 1, na = 0;
  scene->UpdateElementFlag(static_cast<unsigned long>(p.sites_[cl]->atomType_), XSite::SHOWN, 0,
                           -1);
  UpdateSiteFlag(p, na, XSite::POLY_SHOWN, 0);
  UpdateSBondFlag(p, 0, BondSpec::ALWAYS, 0);
  p.atoms_[0]->flags_ |= XAtom::LABEL_SHOWN;
  const std::string path = dir_ / "user.norix";
  ASSERT_EQ(save_data(path, *scene), 1);

  Scene *back = Load(path);
  ASSERT_TRUE(back) << result_;
  back->Build(nullptr, 2);
  Crystal &q = *back->phases_[0];
  EXPECT_EQ(back->comment_, scene->comment_ + "\n");

  ASSERT_EQ(q.planes_.size(), 3u);
  EXPECT_NEAR(q.planes_[0]->dist_, 0.5, 1e-9);
  EXPECT_NEAR(q.planes_[1]->dist_, d111, 1e-6);
  EXPECT_NEAR(q.planes_[2]->dist_, 3.0, 1e-9);
  EXPECT_EQ(q.planes_[1]->flags_, 0);
  EXPECT_EQ(q.planes_[2]->flags_, HKLPlane::EQUIVALENTS);
  ASSERT_EQ(q.cutPlanes_.size(), 1u);
  EXPECT_NEAR(q.cutPlanes_[0]->dist_, 0.75, 1e-6);
  // The drawn plane lies where it lay before.
  ASSERT_EQ(q.planesExpanded_.size(), p.planesExpanded_.size());
  for (unsigned long i = 0; i < q.planesExpanded_.size(); i++)
    EXPECT_NEAR(q.planesExpanded_[i]->w_, p.planesExpanded_[i]->w_, 1e-6) << i;

  // Objects hidden in the lists come back hidden there and in the view.
  const unsigned long clType = static_cast<unsigned long>(q.sites_[cl]->atomType_);
  EXPECT_FALSE(q.sites_[cl]->flags_ & XSite::SHOWN);
  EXPECT_TRUE(q.sites_[na]->flags_ & XSite::SHOWN);
  EXPECT_FALSE(back->atomTypes_[clType]->flags_ & XSite::SHOWN);
  EXPECT_FALSE(q.sites_[na]->flags_ & XSite::POLY_SHOWN);
  // The first specification makes every bond; the second, which makes
  // none, keeps its state.
  EXPECT_FALSE(q.bondSpecs_[0]->flags_ & BondSpec::ALWAYS);
  EXPECT_TRUE(q.bondSpecs_[1]->flags_ & BondSpec::ALWAYS);
  ASSERT_EQ(q.atoms_.size(), p.atoms_.size());
  for (unsigned long i = 0; i < q.atoms_.size(); i++)
    EXPECT_EQ(q.atoms_[i]->flags_ & (XAtom::SHOWN | XAtom::LABEL_SHOWN),
              p.atoms_[i]->flags_ & (XAtom::SHOWN | XAtom::LABEL_SHOWN))
        << i;
  ASSERT_EQ(q.polyhedra_.size(), p.polyhedra_.size());
  for (unsigned long i = 0; i < q.polyhedra_.size(); i++)
    EXPECT_EQ(q.polyhedra_[i]->flags_ & Polyhedron::SHOWN,
              p.polyhedra_[i]->flags_ & Polyhedron::SHOWN)
        << i;
  ASSERT_EQ(q.bonds_.size(), p.bonds_.size());
  for (unsigned long i = 0; i < q.bonds_.size(); i++)
    EXPECT_EQ(q.bonds_[i]->flags_ & Bond::SHOWN, p.bonds_[i]->flags_ & Bond::SHOWN) << i;

  ASSERT_EQ(back->dataSets_.size(), 1u);
  ASSERT_TRUE(back->dataSets_[0]->expCond_.get());
  EXPECT_EQ(back->dataSets_[0]->expCond_->wavelengths_, powder->expCond_->wavelengths_);
  EXPECT_EQ(back->dataSets_[0]->expCond_->intensities_, powder->expCond_->intensities_);

  // Written again, the reopened document gives the same file, but for the
  // layer matrix, which the build derives from the atoms shown (and the
  // original was built before its sites were hidden).
  const std::string again = dir_ / "again.norix";
  ASSERT_EQ(save_data(again, *back), 1);
  const std::vector<std::string> before = ReadLines(path), after = ReadLines(again);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); i++) {
    if (i > 0 && before[i - 1] == "LMATRIX") {
      i += 4;
      continue;
    }
    EXPECT_EQ(before[i], after[i]) << "line " << i + 1;
  }
}

// The powder source block reads only what it can use: a count outside
// 1 .. 256 or a value that is no positive number leaves the document
// without a source of its own. A word that is no decimal number ("nan")
// stands where a number belongs, and the file is refused.
TEST_F(NativeBlocks, PowderSourceBlockRefusesWhatItCannotUse) {
  const std::string head =
      "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nx\n\nCELLP\n4 4 4 90 90 90\n"
      "0 0 0 0 0 0\nSTRUC\n  1 Fe Fe1 1.0 0 0 0 1a 1\n 0 0 0 0\n  0 0 0 0 0 0 0\n";
  for (const char *block : {"POWDW 0\n", "POWDW 300\n1 1\n", "POWDW 2\n1.5 1\n", "POWDW 1\n-1 1\n",
                            "POWDW 1\n1e999 1\n", "POWDW 1\n1.5\n"}) {
    Scene *scene = LoadText("p.norix", NativeEnded(head + block));
    ASSERT_TRUE(scene) << block;
    EXPECT_TRUE(scene->dataSets_.empty()) << block;
  }
  for (const char *block : {"POWDW 1\nnan 1\n", "POWDW 1\n0x1p-1 1\n", "POWDW 0x1\n1 1\n"})
    EXPECT_FALSE(LoadText("p.norix", NativeEnded(head + block))) << block;
  Scene *scene = LoadText("p.norix", NativeEnded(head + "POWDW 1\n0.5594075 1\n"));
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->dataSets_.size(), 1u);
  EXPECT_EQ(scene->dataSets_[0]->expCond_->wavelengths_, std::vector<double>{0.5594075});
}

TEST_F(NativeBlocks, FileWithoutVersionLineHasOnePhase) {
  Scene *scene = LoadText("nohead.norix",
                          "TITLE\nNo header\nCELLP\n4 4 4 90 90 90\n0 0 0 0 0 0\n"
                          "STRUC\n  1 Fe Fe1 1.0 0 0 0\n 0 0 0 0\n  0 0 0 0 0 0 0\n");
  ASSERT_TRUE(scene) << result_;
  ASSERT_EQ(scene->phases_.size(), 1u);
  EXPECT_EQ(scene->phases_[0]->title_, "No header");
  EXPECT_EQ(scene->phases_[0]->sites_.size(), 1u);
}

// The "polyhedra" and "by label" values of a bond rule are 0 or 1 in the
// files the program writes; another value counts as set and turns on its own
// flag only. Taken as numbers (1 + 4a | 8b) a 2 turned on BY_LABEL and a
// negative value every bit of the word, selection and provisional included.
TEST_F(NativeBlocks, BondRuleFlagValuesSetOnlyTheirOwnBit) {
  const unsigned short kPoly = BondSpec::ALWAYS | BondSpec::SHOW_POLY;
  const unsigned short kLabel = BondSpec::ALWAYS | BondSpec::BY_LABEL;
  const struct {
    const char *header;
    const char *lines;  // values a and b: 2 and 0, 0 and -1, 1 and 1
  } cases[] = {
      {"#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nflags\n\n",
       "  1 Si O 0.0 2.0 0 1 2 0 1\n  2 Si O 0.0 2.0 0 1 0 -1 1\n  3 Si O 0.0 2.0 0 1 1 1 1\n"},
      {"#NORIX_FORMAT_VERSION 2.5.0\nTITLE\nflags\n",
       "  1 Si O 2.0 0 1 2 0.0 0\n  2 Si O 2.0 0 1 0 0.0 -1\n  3 Si O 2.0 0 1 1 0.0 1\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.header);
    Scene *scene = LoadText(
        "flags.norix", std::string(c.header) + "GROUP\n1 1 P 1\n"
                           "CELLP\n5 5 5 90 90 90\n0 0 0 0 0 0\n"
                           "STRUC\n  1 Si Si1 1.0 0 0 0\n 0 0 0 0\n  0 0 0 0 0 0 0\n"
                           "SBOND\n" + c.lines + "  0 0 0 0\n" +
                           // (the style of the current layout; files before
                           // 2.9.0 have none)
                           (std::strstr(c.header, "3.3.0") ? NativeStyleEnd() : std::string()));
    ASSERT_TRUE(scene) << result_;
    const ObjVector<BondSpec> &specs = scene->phases_[0]->bondSpecs_;
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0]->flags_, kPoly);
    EXPECT_EQ(specs[1]->flags_, kLabel);
    EXPECT_EQ(specs[2]->flags_, kPoly | kLabel);
  }
}

TEST_F(NativeBlocks, OldStyleLinesOfVersion2) {
  Scene *scene = LoadText(
      "old.norix",
      "#NORIX_FORMAT_VERSION 2.5.0\nTITLE\nOld structure\nGROUP\n225 1 F m -3 m\n"
      "CELLP\n5.64 5.64 5.64 90 90 90\n0 0 0 0 0 0\n"
      "STRUC\n  1 Na Na1 1.0 0 0 0\n 0 0 0 0\n  2 Cl Cl1 1.0 0.5 0.5 0.5\n 0 0 0 0\n"
      "  0 0 0 0 0 0 0\n"
      "MODEL 3 130\n"
      "LIGHT4\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n0 0 1 0\n0 0 -1\n"
      "0.1 0.2 0.3 1\n0.5 0.5 0.5 1\n1 1 1 1\n"
      "ATOMP\n10 12 1 0.8 1.5 1\n"
      "BKGRC\n1 0.5 0\n"
      "ATOMT\n  1 Na 1.2 1 0 0\n  0 0 0 0\n"
      "SBOND\n  1 XX XX 3.0 -1 1 0 0.0 0\n  2 Si XX 2.0 -1 1 0 0.0 0\n"
      "  3 H O 1.2 -1 1 0 0.0 0\n  4 H O 1.1 -1 1 0 0.0 0\n  5 Si O 2.0 2 1 0 0.0 0\n"
      "  0 0 0 0\n");
  ASSERT_TRUE(scene) << result_;
  const XStyle &s = scene->style_;
  EXPECT_EQ(s.modelKind_, 2);
  // The MODEL value 130 replaces the display-flag word; ATOMP's last value
  // sets bit 11 afterwards.
  EXPECT_EQ(s.flags_, 130u | XStyle::HideNonBonding);
  EXPECT_EQ(s.lights_[0].ambient_[0], 26);  // a fifth light fills light 0
  EXPECT_EQ(s.ellipsoidProbability_, 80);
  EXPECT_EQ(s.background_[1], 128);
  ASSERT_GE(scene->atomTypes_.size(), 1u);
  EXPECT_EQ(scene->atomTypes_[0]->colour_[0], 255);
  const ObjVector<BondSpec> &specs = scene->phases_[0]->bondSpecs_;
  ASSERT_EQ(specs.size(), 5u);
  EXPECT_EQ(specs[0]->searchMode_, 2);
  EXPECT_EQ(specs[0]->flags_ & (BondSpec::ALWAYS | BondSpec::SHOW_POLY), BondSpec::ALWAYS);
  EXPECT_EQ(specs[0]->boundaryMode_, 1);  // set while its search mode was still unset
  EXPECT_EQ(specs[4]->boundaryMode_, 2);
  EXPECT_EQ(specs[1]->searchMode_, 1);
  EXPECT_EQ(specs[2]->style_, 4);
  EXPECT_NE(specs[3]->style_, 4);
}

TEST_F(NativeBlocks, OldResolutionValueAboveOne) {
  Scene *scene = LoadText("old2.norix", "#NORIX_FORMAT_VERSION 2.0.0\nATOMP\n10 12 1 12 1.5 0\n");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->style_.ellipsoidProbability_, 12);
}

TEST_F(NativeBlocks, IsosurfaceLevelsOutsideTheStyle) {
  Scene *scene = LoadText(
      "v317.norix",
      "#NORIX_FORMAT_VERSION 3.1.7\n\nCRYSTAL\n\nTITLE\nt\n\n"
      "ISURF\n  1 0 0.5 255 0 300 127 200\n  2 0 0.7 0 0 255\n  0 0 0 0 0 0 0 0\n" +
          NativeStyleEnd());
  ASSERT_TRUE(scene) << result_;
  ASSERT_EQ(scene->style_.isoLevels_.size(), 1u);  // the short line is passed over
  const IsoLevel &level = *scene->style_.isoLevels_[0];
  EXPECT_FLOAT_EQ(level.level_, 0.5f);
  EXPECT_EQ(level.colour_[2], 44);
  EXPECT_EQ(level.opacity2_, 200);
}

TEST_F(NativeBlocks, BondSpecsOfVersion295UseTheOldForm) {
  Scene *scene = LoadText(
      "v295.norix",
      "#NORIX_FORMAT_VERSION 2.9.5\n\nCRYSTAL\n\nTITLE\nt\n\nSBOND\n"
      "  1    Si     O    0.50000    1.80000  0  1  1  0  0  0.250  2.000 255   0   0\n"
      "  0 0 0 0\n" + NativeOldStyleEnd());
  ASSERT_TRUE(scene) << result_;
  ASSERT_EQ(scene->phases_[0]->bondSpecs_.size(), 1u);
  // The old form has the maximum length in the fourth place.
  EXPECT_FLOAT_EQ(scene->phases_[0]->bondSpecs_[0]->maxLength_, 0.5f);
}

TEST_F(NativeBlocks, OldVectorsAndIsosurfaceLevels) {
  Scene *scene = LoadText(
      "v318.norix",
      "#NORIX_FORMAT_VERSION 3.1.8\n\nCRYSTAL\n\nTITLE\nt\n\nGROUP\n225 1 F m -3 m\n"
      "CELLP\n5.64 5.64 5.64 90 90 90\n0 0 0 0 0 0\n"
      "STRUC\n  1 Na Na1 1.0 0 0 0\n 0 0 0 0\n  2 Cl Cl1 1.0 0.5 0.5 0.5\n 0 0 0 0\n"
      "  0 0 0 0 0 0 0\n"
      "ARROW\n  1 1 0 0 2.0 0.1 255 0 0 1\n 5 -1\n  0 0 0 0 0 0 0 0 0 0\n" +
          NativeStyleEnd());
  ASSERT_TRUE(scene) << result_;
  Crystal &p = *scene->phases_[0];
  ASSERT_EQ(p.arrows_.size(), 1u);
  EXPECT_NEAR(p.arrows_[0]->comp_[0] * 5.64f, 2.0f, 1e-4);
  EXPECT_EQ(p.arrows_[0]->colour_[3], 255);
  ASSERT_EQ(p.arrows_[0]->atomRows_.rows(), 1u);
  EXPECT_EQ(p.arrows_[0]->atomRows_.row(0)[0], -6);
  scene->Build(nullptr, 2);
  ASSERT_GT(p.atoms_.size(), 5u);
  const XAtom &atom = *p.atoms_[5];
  const int *row = p.arrows_[0]->atomRows_.row(0);
  EXPECT_EQ(row[0], atom.site_ + 1);
  EXPECT_EQ(row[1], atom.op_ + 1);
  EXPECT_EQ(row[2], atom.trans_[0]);
}

// A phase whose structure comes from another file keeps only the path; the
// cell and sites are read from that file again.
TEST_F(NativeBlocks, ImportedStructure) {
  std::filesystem::create_directories(dir_ / "sub");
  dir_.Write("sub/NaCl.cif", kNaCl);
  Scene *scene = LoadText("imp.norix",
                          "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nkept title\n\n"
                          "IMPORT_STRUCTURE\nsub/NaCl.cif\n\n" + NativeStyleEnd());
  ASSERT_TRUE(scene) << result_;
  const Crystal &p = *scene->phases_[0];
  EXPECT_EQ(p.title_, "kept title");
  EXPECT_EQ(p.importPath_, dir_ / "sub/NaCl.cif");
  EXPECT_EQ(p.sites_.size(), 2u);
  EXPECT_EQ(p.cell_.spgNumber_, 225);
  const std::string out = dir_ / "imp2.norix";
  ASSERT_EQ(save_data(out, *scene), 1);
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("IMPORT_STRUCTURE\nsub/NaCl.cif\n"), std::string::npos);
  EXPECT_EQ(text.find("STRUC\n"), std::string::npos);
  EXPECT_EQ(text.find("CELLP"), std::string::npos);
}

// Two-dimensional sections are read through whole, so the blocks after
// them are read as usual.
TEST_F(NativeBlocks, SectionsKeepTheFileInStep) {
  Scene *scene = LoadText(
      "pln.norix",
      "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\nPLN2D\n"
      "  1  1.0E+00 0.0E+00 0.0E+00 0.5 0.5 255 0 0 255\n 0 64 1 1 0\n"
      " 0.1 0 1 1 1 1 3 2\n 1 1 1 1\n 0 0 0 0 0 0\n0.5 0.5 0.5 1.0\n 1 1 1 1\n"
      " 255 0 0\n 0 255 0\n 0 0 255\n 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n"
      "  0   0   0   0\nHBOND 5 6\n" + NativeStyleEnd());
  ASSERT_TRUE(scene) << result_;
  EXPECT_EQ(scene->style_.hbondFirst_, 5);
  EXPECT_EQ(scene->style_.hbondSecond_, 6);
}

// The centring translations come from the stored change of basis; a
// garbled matrix is not searched (it would span millions of cells).
TEST_F(NativeBlocks, CentringFromTheChangeOfBasis) {
  const std::string head = "#NORIX_FORMAT_VERSION 3.3.0\n\nCRYSTAL\n\nTITLE\nt\n\nGROUP\n0 1 Custom\n";
  Scene *prim = LoadText("prim.norix",
                         NativeEnded(head + "TRANM 3\n 0 0 0  0 0.5 0.5  0.5 0 0.5  0.5 0.5 0\n"));
  ASSERT_TRUE(prim) << result_;
  const UnitCell &c = prim->phases_[0]->cell_;
  EXPECT_EQ(c.extraTrans_.size() + c.extraTransStd_.size(), 3u);
  Scene *huge = LoadText("huge.norix",
                         NativeEnded(head + "TRANM 3\n 0 0 0  9e4 0 0  0 9e4 0  0 0 9e4\n"));
  ASSERT_TRUE(huge) << result_;
  EXPECT_TRUE(huge->phases_[0]->cell_.extraTrans_.empty());
}

TEST(UpgradeBondSpecs, OldMeanings) {
  struct Case {
    const char *a, *b;
    float max;
    int search;
    int wantSearch;
    unsigned short wantFlags;
    bool wantStyle4;
  } cases[] = {
      {"XX", "XX", 3.0f, -1, 2, BondSpec::ALWAYS, false},
      {"Si", "XX", 3.0f, -1, 1, BondSpec::ALWAYS | BondSpec::SHOW_POLY, false},
      {"XX", "O", 3.0f, -1, 0, BondSpec::ALWAYS | BondSpec::SHOW_POLY, false},
      {"Si", "O", 1.8f, -1, 0, BondSpec::ALWAYS | BondSpec::SHOW_POLY, false},
      {"Si", "O", 1.8f, 1, 1, BondSpec::ALWAYS, false},  // set search modes stay
      {"H", "O", 1.2f, 0, 0, BondSpec::ALWAYS, true},
      {"D", "O", 1.2f, 0, 0, BondSpec::ALWAYS, true},
      {"H", "O", 1.1f, 0, 0, BondSpec::ALWAYS, false},
      {"Hf", "O", 2.1f, 0, 0, BondSpec::ALWAYS, false},
  };
  for (const Case &c : cases) {
    ObjVector<BondSpec> specs;
    BondSpec *s = new BondSpec;
    BondSpec::SetName(s->a1_, c.a);
    BondSpec::SetName(s->a2_, c.b);
    s->maxLength_ = c.max;
    s->searchMode_ = c.search;
    s->flags_ = BondSpec::ALWAYS;
    s->style_ = 1;
    specs.add(s);
    UpgradeBondSpecs(specs);
    EXPECT_EQ(s->searchMode_, c.wantSearch) << c.a << "-" << c.b;
    EXPECT_EQ(s->flags_, c.wantFlags) << c.a << "-" << c.b;
    EXPECT_EQ(s->style_ == 4, c.wantStyle4) << c.a << "-" << c.b;
  }
}

}  // namespace

// The 2D window's sections are listed under the phase they belong to and
// come back with their plane and settings; the mesh is not stored.
TEST_F(NativeBlocks, SectionsOfThe2DWindowSurviveWriteAndRead) {
  Scene *scene = LoadText("NaCl.cif", kNaCl);
  ASSERT_TRUE(scene);
  Slice *s = new Slice;
  s->hkl_[0] = 1, s->hkl_[1] = 1, s->hkl_[2] = 0;
  s->dist_ = 1.5;
  SliceProp *p = new SliceProp;
  p->phase_ = 0;
  p->displayFlags_ = -1;
  p->contourFlags_ = 0xE4;
  p->mode_ = 0x05;
  p->displayValues2_[0] = 0.75f, p->displayValues2_[1] = -0.25f;
  p->contourMin_ = 0.1f, p->contourMax_ = 2.0f, p->contourStep_ = 0.2f;
  p->decades_[0] = -2, p->decades_[1] = 3, p->levelsPerDecade_ = 4;
  p->base_ = 2.0f, p->factor_ = 0.5f;
  p->displayValues3_[0] = 1.5f, p->displayValues3_[2] = 3.0f;
  p->displayValue_ = 2.5f;
  const float vectors[6] = {1, -1, 0, 0, 0, 1};
  std::copy(vectors, vectors + 6, p->boxOrVectors_);
  p->centre_[0] = 0.25;
  p->distance2_ = 2.5;
  p->displayValues4_[0] = 1.25f, p->displayValues4_[1] = 0.5f, p->displayValues4_[3] = 0.125f;
  p->colours_[3] = 40, p->colours_[11] = 200;
  p->view_.RotateZ(0.5);
  s->props_.set(p);
  s->sectionVertices_.add(std::vector<float>{1, 2, 3}.data());
  scene->slices_.add(s);

  const std::string path = dir_ / "slices.norix";
  ASSERT_EQ(save_data(path, *scene), 1);
  Scene *back = Load(path);
  ASSERT_TRUE(back) << result_;
  ASSERT_EQ(back->slices_.size(), 1u);
  const Slice &r = *back->slices_[0];
  const SliceProp &q = *r.props_;
  EXPECT_EQ(r.hkl_[1], 1.0);
  EXPECT_DOUBLE_EQ(r.dist_, 1.5);
  EXPECT_EQ(r.sectionVertices_.rows(), 0u);
  EXPECT_EQ(q.phase_, 0);
  EXPECT_EQ(q.displayFlags_, -1);
  EXPECT_EQ(q.contourFlags_, 0xE4);
  EXPECT_EQ(q.mode_, 0x05);
  EXPECT_FLOAT_EQ(q.displayValues2_[1], -0.25f);
  EXPECT_FLOAT_EQ(q.contourStep_, 0.2f);
  EXPECT_EQ(q.decades_[1], 3);
  EXPECT_EQ(q.levelsPerDecade_, 4);
  EXPECT_FLOAT_EQ(q.factor_, 0.5f);
  EXPECT_FLOAT_EQ(q.displayValues3_[2], 3.0f);
  EXPECT_FLOAT_EQ(q.displayValue_, 2.5f);
  EXPECT_FLOAT_EQ(q.boxOrVectors_[1], -1.0f);
  EXPECT_DOUBLE_EQ(q.centre_[0], 0.25);
  EXPECT_DOUBLE_EQ(q.distance2_, 2.5);
  EXPECT_FLOAT_EQ(q.displayValues4_[0], 1.25f);
  EXPECT_FLOAT_EQ(q.displayValues4_[3], 0.125f);
  EXPECT_EQ(q.colours_[3], 40);
  EXPECT_EQ(q.colours_[11], 200);
  EXPECT_NEAR(q.view_(1, 0), std::sin(0.5), 1e-6);

  // A section cut short is a damaged file: it is refused, naming the
  // block, not read as a file without the section.
  std::string text = ReadText(path);
  const size_t at = text.find("PLN2D\n");
  ASSERT_NE(at, std::string::npos);
  const size_t cut = text.find('\n', text.find('\n', at + 6) + 1);
  text.erase(cut + 1, text.find("  0   0   0   0\n", cut) - cut - 1);
  IO::ClearReadProblem();
  Scene *shortened = LoadText("short.norix", text);
  EXPECT_FALSE(shortened);
  EXPECT_NE(IO::ReadProblem().find("the 2D sections (PLN2D) of phase 1"), std::string::npos) << IO::ReadProblem();
  IO::ClearReadProblem();
}
