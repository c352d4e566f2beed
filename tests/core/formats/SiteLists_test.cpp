// The plain site lists, the lattice-energy input and the value-with-
// uncertainty text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/formats/GsasText.h"
#include "core/formats/SimTestUtil.h"
#include "core/formats/SiteLists.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

struct SceneRef {
  SceneRef() : s(new Scene(1)) {
    s->AddRef();
    if (s->phases_.empty()) s->phases_.add(new Crystal(3));
  }
  ~SceneRef() { Object::Release(s); }
  Crystal &phase() { return *s->phases_[0]; }
  Scene *s;
};

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(SiteLists, LabelsKeepFourCharactersForLongRuns) {
  const struct {
    const char *upper;
    int i;
    const char *label;
  } cases[] = {{"SI", 1, "SI01"}, {"O", 3, "O03"},    {"O", 99, "O99"},   {"S", 100, "S100"},
               {"O", 999, "O999"}, {"O", 1000, "P000"}, {"O", 1234, "P234"}, {"O", 2345, "Q345"}};
  for (const auto &c : cases) EXPECT_EQ(SiteListLabel(c.upper, c.i), c.label) << c.i;
}

TEST(SiteLists, TextListNumbersRunsOfOneSymbol) {
  SceneRef scene;
  const char *symbols[] = {"Si", "Si", "O", "O", "O", "Si", "Na"};
  for (int k = 0; k < 7; k++)
    scene.phase().sites_.add(MakeSite("X", symbols[k], 0.125f * k, 0.5f, 0.25f));
  TempDir dir;
  EXPECT_TRUE(exportTXTfile(dir / "sites.txt", *scene.s));
  const std::vector<std::string> lines = ReadLines(dir / "sites.txt");
  ASSERT_EQ(lines.size(), 7u);
  const char *expected[] = {"SI01     1   2.4     0.00000   0.50000   0.25000",
                            "SI02     1   2.4     0.12500   0.50000   0.25000",
                            "O01      2  -1.2     0.25000   0.50000   0.25000",
                            "O02      2  -1.2     0.37500   0.50000   0.25000",
                            "O03      2  -1.2     0.50000   0.50000   0.25000",
                            "SI01     3   2.4     0.62500   0.50000   0.25000",
                            "NA01     4   1.0     0.75000   0.50000   0.25000"};
  for (int k = 0; k < 7; k++) EXPECT_EQ(lines[k], expected[k]);

  // No sites: an empty file.
  SceneRef empty;
  EXPECT_TRUE(exportTXTfile(dir / "none.txt", *empty.s));
  EXPECT_EQ(ReadText(dir / "none.txt"), "");
}

// Answers the two questions of the lattice-energy input.
int Answer(const char *prompt, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  float *out = va_arg(ap, float *);
  va_end(ap);
  *out = std::string(prompt).find("Radius") != std::string::npos ? 1.5f : 2.25f;
  return 1;
}

Matrix4D *Operator(const double rows[3][4]) {
  Matrix4D *m = new Matrix4D;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) (*m)(r, c) = rows[r][c];
  return m;
}

TEST(SiteLists, TorveInputSharedPositionsAndOperatorCodes) {
  SceneRef scene;
  Crystal &phase = scene.phase();
  phase.title_ = "two cations on one position";
  const float cell[6] = {5, 5, 7, 90, 90, 120};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = cell[k];
  // x, y, z; its inversion; x-y, x, z+1/2; its inversion: a centrosymmetric
  // list holds every operator followed by its inverted partner.
  const double ops[4][3][4] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                               {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}},
                               {{1, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0.5}},
                               {{-1, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, -0.5}}};
  for (const auto &o : ops) phase.cell_.ops_.add(Operator(o));
  phase.cell_.centro_ = 1;
  XSite *a = MakeSite("Fe1", "Fe", 0.1f, 0.2f, 0.3f);
  XSite *b = MakeSite("Mn1", "Mn", 0.1f, 0.2f, 0.3f);
  XSite *o = MakeSite("O1", "O", 0.5f, 0.5f, 0.5f);
  a->occupancy_ = b->occupancy_ = 0.5f;
  a->charge_ = 2.0f;
  b->charge_ = 3.0f;
  o->charge_ = -2.0f;
  // A chain that comes back on itself ends where it started.
  a->nextShared_ = 1;
  b->nextShared_ = 0;
  o->nextShared_ = -1;
  a->flags_ |= XSite::OWN_ATOMS;
  o->flags_ |= XSite::OWN_ATOMS;
  a->multiplicity_ = b->multiplicity_ = 4;
  o->multiplicity_ = 2;
  phase.sites_.add(a);
  phase.sites_.add(b);
  phase.sites_.add(o);

  IO::ScanFunc saved = IO::scanf;
  IO::scanf = Answer;
  TempDir dir;
  const int result = exportPMEfile(dir / "in.pme", *scene.s, 0);
  IO::scanf = saved;
  ASSERT_EQ(result, 1);
  const std::vector<std::string> lines = ReadLines(dir / "in.pme");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], std::string("two cations on one position") + std::string(45, ' '));
  EXPECT_EQ(lines[1], "  1.50  2.25");
  EXPECT_EQ(lines[2], "  2  2  1");
  EXPECT_EQ(lines[3], "   5.0000   5.0000   7.0000   90.000   90.000  120.000");
  EXPECT_EQ(lines[4], "   0.000000 1 0   0.000000 2 0   0.000000 3 0");
  // The row (1, -1, 0) gives +x and -y.
  EXPECT_EQ(lines[5], "   0.000000 1-2   0.000000 1 0   0.500000 3 0");
  // 0.5 x 2 + 0.5 x 3 on the shared position; multiplicity over operators.
  EXPECT_EQ(Words(lines[6]), (std::vector<std::string>{"Fe1", "2.5000", "1.0000", "0.1000",
                                                       "0.2000", "0.3000"}));
  EXPECT_EQ(Words(lines[7]), (std::vector<std::string>{"O1", "-2.0000", "0.5000", "0.5000",
                                                       "0.5000", "0.5000"}));
}

TEST(SiteLists, TorveAsksAgainForANumberThatIsNotFinite) {
  // Answers in turn; an answer that is not a finite number above 0 ("1e999"
  // reads as an infinity, "nan" as not a number) is asked for again, and the
  // file holds only such numbers. No answer (the end of the input, or an
  // answer without a number) or three refusals write nothing: the export
  // stops at once and makes up no value.
  const struct {
    std::vector<std::string> answers;
    int result;
    const char *line;  // the radius and range line when written
    size_t asked;
  } cases[] = {
      {{"1.5", "2.25"}, 1, "  1.50  2.25", 2},
      {{}, 0, nullptr, 1},        // the input has ended: nothing is made up
      {{"1.5"}, 0, nullptr, 2},   // it ends before the second question
      {{"abc", "1.5", "2"}, 0, nullptr, 1},
      {{"", "1.5", "2"}, 0, nullptr, 1},
      {{"0", "-1", "1.5", "2"}, 1, "  1.50  2.00", 4},
      {{"1.5", "0", "0", "0"}, 0, nullptr, 4},
      {{"1e999", "1.5", "nan", "2.25"}, 1, "  1.50  2.25", 4},
      {{"inf", "-nan", "1.5", "2"}, 1, "  1.50  2.00", 4},
      {{"1.5", "nan"}, 0, nullptr, 3},
      {{"nan", "1e999", "nan"}, 0, nullptr, 3},
      {{"2", "1e999", "inf", "-inf", "3"}, 0, nullptr, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answers));
    SceneRef scene;
    scene.phase().sites_.add(MakeSite("O1", "O", 0, 0, 0));
    OutputCapture capture;
    for (const std::string &a : c.answers) OutputCapture::answers().push_back(a);
    TempDir dir;
    const int result = exportPMEfile(dir / "in.pme", *scene.s, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(OutputCapture::prompts().size(), c.asked);
    if (c.line) {
      const std::vector<std::string> lines = ReadLines(dir / "in.pme");
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1], c.line);
    } else {
      EXPECT_EQ(ReadText(dir / "in.pme"), "");
      EXPECT_NE(OutputCapture::err().find("the TORVE input is not written"), std::string::npos)
          << OutputCapture::err();
    }
    if (c.asked > 2) {
      EXPECT_NE(OutputCapture::err().find("must be a finite number"), std::string::npos);
    }
  }
}

// Takes what the question offers (the value its variable holds), as OK on
// the graphical input does, and notes it.
std::vector<float> &Offered() {
  static std::vector<float> offered;
  return offered;
}
int TakeOffered(const char *, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  Offered().push_back(*va_arg(ap, float *));
  va_end(ap);
  return 1;
}

// The questions offer the answers of the last input written, so that
// running the program again needs no retyping; a refused answer is no
// answer to offer.
TEST(SiteLists, TorveQuestionsOfferTheLastWrittenAnswers) {
  SceneRef scene;
  scene.phase().sites_.add(MakeSite("O1", "O", 0, 0, 0));
  TempDir dir;
  {
    OutputCapture capture;
    OutputCapture::answers() = {"0", "3.5", "1.25"};
    ASSERT_EQ(exportPMEfile(dir / "a.pme", *scene.s, 0), 1);
  }
  IO::ScanFunc saved = IO::scanf;
  IO::scanf = TakeOffered;
  Offered().clear();
  const int result = exportPMEfile(dir / "b.pme", *scene.s, 0);
  IO::scanf = saved;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Offered(), (std::vector<float>{3.5f, 1.25f}));
  EXPECT_EQ(ReadLines(dir / "b.pme")[1], "  3.50  1.25");
}

TEST(SiteLists, TorveRefusesMoreThan300Sites) {
  for (int count : {300, 301}) {
    SceneRef scene;
    for (int k = 0; k < count; k++) scene.phase().sites_.add(MakeSite("O1", "O", 0, 0, 0));
    OutputCapture capture;
    OutputCapture::answers() = {"1.5", "2.25"};
    TempDir dir;
    const int result = exportPMEfile(dir / "in.pme", *scene.s, 0);
    if (count == 300) {
      EXPECT_EQ(result, 1);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_NE(OutputCapture::err().find("Maximum supported atoms = 300"), std::string::npos);
      EXPECT_EQ(ReadText(dir / "in.pme"), "");
    }
  }
}

const char kRockSalt[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n"
    "Na1 Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n";

TEST(SiteLists, StrucListsShownAtomsInCartesianCoordinates) {
  ASSERT_TRUE(simtest::LoadTables());
  ciftest::Read read(kRockSalt);
  ASSERT_EQ(read.result, 0);
  Scene &scene = *read.scene;
  scene.update_atom_type(false);
  scene.CheckElementNo();
  {
    OutputCapture quiet;
    scene.Build(nullptr, 1);
  }
  Crystal &phase = read.phase();
  ASSERT_GT(phase.atoms_.size(), 10u);
  phase.atoms_[0]->flags_ &= static_cast<unsigned short>(~XAtom::SHOWN);
  const unsigned long shown = phase.atoms_.size() - 1;
  TempDir dir;
  EXPECT_TRUE(exportSTRUCfile(dir / "model.txt", scene));
  const std::vector<std::string> lines = ReadLines(dir / "model.txt");
  ASSERT_EQ(lines.size(), 2 * shown + 2);
  EXPECT_EQ(lines.front(), "STRUC");
  EXPECT_EQ(lines.back(), "  0 0 0 0 0 0 0");
  for (unsigned long k = 0; k < shown; k++) {
    const std::vector<std::string> w = Words(lines[1 + 2 * k]);
    ASSERT_EQ(w.size(), 7u) << lines[1 + 2 * k];
    EXPECT_EQ(std::stoul(w[0]), k + 1);  // numbered without gaps
    EXPECT_TRUE((w[1] == "Na" && w[2] == "Na1") || (w[1] == "Cl" && w[2] == "Cl1"));
    // Cartesian positions of rock salt lie on the half-cell grid of the
    // fractional range 0 .. 1, that is 0 .. 5.64 angstrom.
    for (int i = 4; i < 7; i++) {
      const double v = std::stod(w[i]);
      EXPECT_NEAR(v / 2.82, std::round(v / 2.82), 1e-5) << lines[1 + 2 * k];
      EXPECT_GE(v, -1e-5);
      EXPECT_LE(v, 5.64 + 1e-5);
    }
    EXPECT_EQ(Words(lines[2 + 2 * k]).size(), 3u);
  }
}

TEST(ValueAndSu, ParenthesisNotation) {
  const struct {
    int width;
    float value, su;
    const char *text;
  } cases[] = {
      {10, 1.23456f, 0.00012f, "  1.23456(12) "},
      {10, 2.5f, 0.0019f, "  2.500(2)    "},
      {10, 2.5f, 0.0018f, "  2.5000(18)  "},
      {10, 2.5f, 0.0f, "  2.500000    "},
      {10, 2.5f, 5e-8f, "  2.500000    "},
      // Scaled in single precision 0.0012 gives 12.000001: still 12.
      {10, 0.25f, 0.0012f, "  0.2500(12)  "},
      {10, 12.0f, 3.0f, "  12(3)       "},
  };
  for (const auto &c : cases) {
    char buffer[64];
    const int n = putValueAndSu(buffer, c.width, c.value, c.su);
    EXPECT_EQ(std::string(buffer), c.text) << c.su;
    EXPECT_EQ(n, static_cast<int>(std::string(c.text).size())) << c.su;
  }
  // A huge uncertainty or value stays inside the buffer the caller gives.
  char small[10 + 8];
  const int n = putValueAndSu(small, 10, 3e30f, 3e30f);
  EXPECT_LT(n, 18);
  EXPECT_EQ(std::string(small).size(), static_cast<size_t>(n));
}

TEST(GsasGrid, RowsOfSixWithoutTheRepeatedPlanes) {
  Crystal phase(3);
  phase.title_ = "grid";
  const float cell[6] = {4, 5, 6, 90, 90, 90};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = cell[k];
  VolData *v = new VolData;
  v->n_[0] = 2;
  v->n_[1] = 2;
  v->n_[2] = 7;
  v->data_.resize(3u * 3u * 8u);
  for (int z = 0; z <= 7; z++)
    for (int y = 0; y <= 2; y++)
      for (int x = 0; x <= 2; x++) v->data_[v->Index(x, y, z)] = 100.0f * x + 10.0f * y + z;
  phase.volData_.set(v);
  TempDir dir;
  EXPECT_EQ(exportGSASfile(dir / "g.txt", phase), 0);
  const std::vector<std::string> l = ReadLines(dir / "g.txt");
  ASSERT_EQ(l.size(), 3u + 4u * 2u);
  EXPECT_EQ(l[0], "grid");
  EXPECT_EQ(l[1], " 4.00000  5.00000  6.00000  90.0000  90.0000  90.0000");
  EXPECT_EQ(l[2], "    2     2     7");
  // Row (x, y) = (1, 1): z = 0 .. 5, then z = 6; z = 7 and x, y = 2 are the
  // repeated planes.
  EXPECT_EQ(Words(l[3 + 2 * 3]).size(), 6u);
  EXPECT_EQ(l[3 + 2 * 3 + 1], "  1.160000E+02 ");
  EXPECT_EQ(l.back(), "  1.160000E+02 ");
  // No grid: nothing usable is written and the result says so.
  Crystal empty(3);
  EXPECT_NE(exportGSASfile(dir / "none.txt", empty), 0);
}

}  // namespace
