// Clicking in the 3D view of a main window: the select tool picks atoms,
// bonds and polyhedra and reports them on the Output page; the measurement
// tools measure distances, angles and torsion angles of picked atoms with
// their standard uncertainties; choosing a tool clears selections without
// needless undo steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "base/Vec3.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/TempDir.h"

namespace {

void StartLibrary() {
  static bool started = false;
  if (started) return;
  StartLibraryOnce();
  if (::testing::Test::HasFatalFailure()) return;
  InstallIoHooks();
  started = true;
}

class ViewPicking : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibrary();
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(20, 20), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    canvas = frame->GetCanvas();
    tabs = frame->GetNotebook();
    ASSERT_TRUE(PumpUntil([this] { return canvas->IsShownOnScreen(); }));
  }
  void TearDown() override {
    canvas->SelectTool(0);
    canvas->SetDocument(nullptr);
    tabs->documents_.clear();
    NorixFrame *closing = frame;
    closing->Destroy();
    PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
  }

  // Reads `path` into a new document shown in the first tab, in parallel
  // projection so that Project below gives the pixel of a point.
  Scene *Show(const std::string &path) {
    Document *doc = new Document(1);
    Scene *scene = doc->GetCurrent();
    scene->filePath_ = path;
    EXPECT_EQ(ReadFile(*scene), 0) << path;
    wxFileName name(path);
    scene->fileName_ = std::string(name.GetFullName().utf8_str());
    scene->style_.flags_ &= ~XStyle::Perspective;
    canvas->MakeContextCurrent();
    scene->Build(canvas, 2);
    doc->PushHistory(0);
    tabs->documents_.add(doc);
    tabs->SetPageText(0, name.GetFullName());
    canvas->SetDocument(doc);
    canvas->SetupView();
    Paint();
    return scene;
  }
  Document *Doc() { return canvas->GetDocument(); }
  Scene *Current() { return canvas->GetCurrentScene(); }
  wxString Output() { return frame->GetOutputText()->GetValue(); }

  // A quick picture, then the full-quality one (sorted polygons, which
  // the pick of a polyhedron face needs).
  void Paint() {
    canvas->Refresh(false);
    canvas->Update();
    PumpUntil([this] { return canvas->fullPassPending_ == 0; }, 3000);
  }

  // Window pixel of a point of the drawing frame (parallel projection).
  std::array<double, 2> Project(const float *p) {
    Scene &scene = *Current();
    const double v[3] = {p[0] + scene.centre_[0], p[1] + scene.centre_[1],
                         p[2] + scene.centre_[2]};
    double r[3];
    for (int i = 0; i < 3; i++)
      r[i] = scene.view_(i, 0) * v[0] + scene.view_(i, 1) * v[1] + scene.view_(i, 2) * v[2];
    const double Z = scene.zoom_ * scene.scale_ * canvas->fitFactor_;
    const double xs = r[0] * Z + scene.translation_[0], ys = r[1] * Z + scene.translation_[1];
    const double w = canvas->width_, h = canvas->height_;
    return {(xs + 1.0) * 0.5 * w, h - (ys * canvas->aspect_ + 1.0) * 0.5 * h};
  }
  // How far towards the viewer a point lies.
  double Depth(const float *p) {
    Scene &scene = *Current();
    double d = 0.0;
    for (int j = 0; j < 3; j++) d += scene.view_(2, j) * (p[j] + scene.centre_[j]);
    return d;
  }
  // The atom of phase 0 nearest to the viewer.
  unsigned long FrontAtom() {
    Crystal &phase = *Current()->phases_[0];
    unsigned long best = 0;
    for (unsigned long i = 1; i < phase.atoms_.size(); i++)
      if (Depth(phase.atoms_[i]->p_) > Depth(phase.atoms_[best]->p_)) best = i;
    return best;
  }

  void Mouse(wxEventType type, const std::array<double, 2> &at, bool shift = false) {
    wxMouseEvent e(type);
    e.SetEventObject(canvas);
    e.m_x = static_cast<int>(std::floor(at[0]));
    e.m_y = static_cast<int>(std::floor(at[1]));
    e.m_leftDown = type == wxEVT_LEFT_DOWN;
    e.m_shiftDown = shift;
    canvas->GetEventHandler()->ProcessEvent(e);
  }
  void Click(const std::array<double, 2> &at, bool shift = false) {
    Mouse(wxEVT_LEFT_DOWN, at, shift);
    Mouse(wxEVT_LEFT_UP, at, shift);
  }
  void ClickAtom(unsigned long atom) { Click(Project(Current()->phases_[0]->atoms_[atom]->p_)); }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  nxNotebook *tabs = nullptr;
};

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

}  // namespace

// One click of the select tool on an atom and on a bond (stick model):
// each is picked alone, recorded as one undo step, and described on the
// Output page.
TEST_F(ViewPicking, SelectToolReportsAnAtomAndABond) {
  Scene *scene = Show(kRockSalt);
  ASSERT_GT(scene->bondCount_, 0u);
  canvas->SelectTool(1);
  frame->GetOutputText()->Clear();

  const unsigned long atom = FrontAtom();
  const int undo = Doc()->MaxUndoLevel();
  ClickAtom(atom);
  scene = Current();
  ASSERT_EQ(scene->pickCount_, 1);
  EXPECT_EQ(scene->pickKind_[0], Scene::PICK_ATOM);
  EXPECT_EQ(scene->pickIndex_[0], static_cast<long long>(atom));
  EXPECT_EQ(Doc()->MaxUndoLevel(), undo + 1);
  const XSite &site = *scene->phases_[0]->sites_[scene->phases_[0]->atoms_[atom]->site_];
  EXPECT_NE(Output().Find("Atom:"), wxNOT_FOUND) << Output();
  EXPECT_NE(Output().Find(wxString::FromUTF8(site.label_)), wxNOT_FOUND) << Output();

  // A bond: its middle in the stick model, where no ball covers it. The
  // front-most bond that lies across the view (a bond along the line of
  // sight hides behind its front ball). Every bond of rock salt is Na-Cl,
  // half the cell edge long.
  scene->style_.modelKind_ = 4;
  canvas->MakeContextCurrent();
  SetDisplayList(*scene, *canvas);
  Paint();
  Crystal &phase = *scene->phases_[0];
  auto middle = [&phase](const Bond &bond, float *mid) {
    for (int k = 0; k < 3; k++)
      mid[k] = (phase.atoms_[bond.atom1_]->p_[k] + phase.atoms_[bond.atom2_]->p_[k]) / 2;
  };
  float mid[3] = {0, 0, 0};
  double frontDepth = -1e30;
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    const auto p1 = Project(phase.atoms_[bond.atom1_]->p_), p2 = Project(phase.atoms_[bond.atom2_]->p_);
    if (std::hypot(p2[0] - p1[0], p2[1] - p1[1]) < 20.0) continue;
    float m[3];
    middle(bond, m);
    if (Depth(m) > frontDepth) {
      frontDepth = Depth(m);
      for (int k = 0; k < 3; k++) mid[k] = m[k];
    }
  }
  ASSERT_GT(frontDepth, -1e30);
  frame->GetOutputText()->Clear();
  Click(Project(mid));
  scene = Current();
  ASSERT_EQ(scene->pickCount_, 1);
  EXPECT_EQ(scene->pickKind_[0], Scene::PICK_BOND);
  EXPECT_NE(Output().Find("Bond: l("), wxNOT_FOUND) << Output();
  EXPECT_NE(Output().Find("2.8201"), wxNOT_FOUND) << Output();

  // A click on the background clears the selection: one more undo step,
  // and nothing is reported.
  const int before = Doc()->MaxUndoLevel();
  frame->GetOutputText()->Clear();
  Click({3.0, 3.0});
  EXPECT_EQ(Current()->pickCount_, 0);
  EXPECT_EQ(Doc()->MaxUndoLevel(), before + 1);
  EXPECT_TRUE(Output().empty()) << Output();
  // A second click on nothing changes nothing and records nothing.
  Click({3.0, 3.0});
  EXPECT_EQ(Doc()->MaxUndoLevel(), before + 1);
}

// In the polyhedral model rock salt is drawn as NaCl6 octahedra; a click on
// the middle of the front-most one picks that octahedron and reports it.
TEST_F(ViewPicking, SelectToolReportsAnOctahedron) {
  Scene *scene = Show(kRockSalt);
  scene->style_.modelKind_ = 2;
  canvas->MakeContextCurrent();
  SetDisplayList(*scene, *canvas);
  Paint();
  SaveScreenshot(frame, "ViewPicking_octahedra");
  Crystal &phase = *scene->phases_[0];
  ASSERT_GT(phase.polyhedra_.size(), 0u) << "no octahedra built";
  canvas->SelectTool(1);
  // The octahedron whose centre lies nearest to the viewer.
  long front = -1;
  for (unsigned long k = 0; k < phase.polyhedra_.size(); k++) {
    const int c = phase.polyhedra_[k]->centre_;
    if (front < 0 || Depth(phase.atoms_[c]->p_) > Depth(phase.atoms_[phase.polyhedra_[front]->centre_]->p_))
      front = static_cast<long>(k);
  }
  const int centre = phase.polyhedra_[front]->centre_;
  const XAtom &c = *phase.atoms_[centre];
  ASSERT_EQ(c.bonded_.size(), 6u);
  // Inside the octahedron's outline, clear of its central ball: 60 % of the
  // way to the corner that lies most across the view.
  const XAtom *corner = nullptr;
  double across = -1.0;
  for (int k : c.bonded_) {
    const auto a = Project(c.p_), b = Project(phase.atoms_[k]->p_);
    const double d = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (d > across) across = d, corner = phase.atoms_[k];
  }
  float inside[3];
  for (int k = 0; k < 3; k++) inside[k] = c.p_[k] + 0.6f * (corner->p_[k] - c.p_[k]);
  frame->GetOutputText()->Clear();
  Click(Project(inside));
  scene = Current();
  ASSERT_EQ(scene->pickCount_, 1);
  EXPECT_EQ(scene->pickKind_[0], Scene::PICK_POLYHEDRON);
  EXPECT_NE(Output().Find("POLYHEDRON:"), wxNOT_FOUND) << Output();
}

namespace {

// Four carbon atoms of a P 1 cell with uncertain edges and coordinates,
// spread across the view so that each can be clicked.
const double kCell[3] = {12.0, 11.0, 13.0}, kCellSu[3] = {0.002, 0.003, 0.004};
const double kSites[4][3] = {
    {0.30, 0.30, 0.44}, {0.47, 0.42, 0.50}, {0.58, 0.26, 0.52}, {0.74, 0.37, 0.61}};
const double kSiteSu[4][3] = {
    {0.0010, 0.0012, 0.0008}, {0.0006, 0.0009, 0.0011}, {0.0013, 0.0007, 0.0010},
    {0.0009, 0.0010, 0.0012}};

std::string WriteChainCif(const TempDir &dir) {
  const std::string cif = dir / "chain.cif";
  std::ofstream out(cif);
  char line[200];
  out << "data_chain\n_symmetry_space_group_name_H-M 'P 1'\n_symmetry_Int_Tables_number 1\n";
  const char *edge[3] = {"a", "b", "c"};
  for (int k = 0; k < 3; k++) {
    std::snprintf(line, sizeof line, "_cell_length_%s %.3f(%.0f)\n", edge[k], kCell[k],
                  kCellSu[k] * 1000);
    out << line;
  }
  out << "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n";
  for (int i = 0; i < 4; i++) {
    std::snprintf(line, sizeof line, "C%d C", i + 1);
    out << line;
    for (int k = 0; k < 3; k++) {
      std::snprintf(line, sizeof line, " %.4f(%.0f)", kSites[i][k], kSiteSu[i][k] * 10000);
      out << line;
    }
    out << "\n";
  }
  return cif;
}

// The parameters: the three edges, then x, y, z of the four sites.
struct Params {
  double v[15];
  Params() {
    for (int k = 0; k < 3; k++) v[k] = kCell[k];
    for (int i = 0; i < 4; i++)
      for (int k = 0; k < 3; k++) v[3 + 3 * i + k] = kSites[i][k];
  }
  double su(int n) const { return n < 3 ? kCellSu[n] : kSiteSu[(n - 3) / 3][(n - 3) % 3]; }
  std::array<double, 3> cart(int i) const {
    return {v[0] * v[3 + 3 * i], v[1] * v[4 + 3 * i], v[2] * v[5 + 3 * i]};
  }
};

std::array<double, 3> Sub(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
std::array<double, 3> Cross(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Angle(const std::array<double, 3> &a, const std::array<double, 3> &b) {
  return std::acos(Dot(a, b) / std::sqrt(Dot(a, a) * Dot(b, b))) * kRadToDeg;
}

// Distance 1-2 (n = 2), angle 1-2-3 at 2 (n = 3), torsion about 2-3 (n = 4).
double Geometry(const Params &p, int n) {
  const auto a = p.cart(0), b = p.cart(1), c = p.cart(2), d = p.cart(3);
  if (n == 2) return std::sqrt(Dot(Sub(b, a), Sub(b, a)));
  if (n == 3) return Angle(Sub(a, b), Sub(c, b));
  return Angle(Cross(Sub(a, b), Sub(c, b)), Cross(Sub(b, c), Sub(d, c)));
}

// The value and its uncertainty from independent parameter uncertainties,
// by central differences.
void WithSu(int n, double &value, double &su) {
  Params p;
  value = Geometry(p, n);
  double var = 0.0;
  for (int k = 0; k < 15; k++) {
    const double h = p.su(k) * 1e-3;
    Params up = p, down = p;
    up.v[k] += h;
    down.v[k] -= h;
    const double g = (Geometry(up, n) - Geometry(down, n)) / (2 * h) * p.su(k);
    var += g * g;
  }
  su = std::sqrt(var);
}

// "name = 2.4563(13)" on the Output page: the value and the uncertainty
// in units of the last digit, with that digit's size.
bool ReadMeasure(const wxString &output, const std::string &name, double &value, int &figure,
                 double &unit) {
  const std::string text(output.utf8_str());
  const size_t at = text.rfind(name);
  if (at == std::string::npos) return false;
  const char *p = text.c_str() + at + name.size();
  while (*p == ' ' || *p == '=') p++;
  const char *dot = std::strchr(p, '.');
  const char *paren = std::strchr(p, '(');
  if (!dot || !paren || dot > paren) return false;
  unit = std::pow(10.0, -static_cast<double>(paren - dot - 1));
  return std::sscanf(p, "%lf(%d)", &value, &figure) == 2;
}

}  // namespace

// Distance, angle and torsion of four clicked atoms, each against the
// value and uncertainty worked out here from the cell and coordinate
// uncertainties.
TEST_F(ViewPicking, MeasurementToolsGiveValuesWithUncertainties) {
  TempDir dir;
  const std::string path = WriteChainCif(dir);
  Scene *scene = Show(path);
  Crystal &phase = *scene->phases_[0];
  ASSERT_EQ(phase.sites_.size(), 4u);
  long atomOf[4] = {-1, -1, -1, -1};
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) atomOf[phase.atoms_[i]->site_] = i;
  for (long a : atomOf) ASSERT_GE(a, 0);

  const struct {
    int tool, atoms;
    const char *name;
  } cases[] = {{4, 2, "l(C1-C2)"}, {5, 3, "phi(C1-C2-C3)"}, {6, 4, "omega(C1-C2-C3-C4)"}};
  for (const auto &c : cases) {
    canvas->SelectTool(c.tool);
    EXPECT_EQ(Current()->pickCount_, 0) << c.name;
    frame->GetOutputText()->Clear();
    for (int i = 0; i < c.atoms; i++) {
      // Nothing is measured before the last atom.
      EXPECT_EQ(Output().Find(c.name), wxNOT_FOUND) << c.name << " after " << i;
      ClickAtom(atomOf[i]);
      ASSERT_EQ(Current()->pickCount_, i + 1) << c.name;
    }
    double value = 0, unit = 0, expect = 0, su = 0;
    int figure = 0;
    ASSERT_TRUE(ReadMeasure(Output(), c.name, value, figure, unit)) << Output();
    WithSu(c.atoms, expect, su);
    EXPECT_NEAR(value, expect, unit) << c.name;
    // The program rounds the uncertainty up to its last digit.
    EXPECT_NEAR(figure, std::ceil(su / unit), 1.0) << c.name << " su " << su;
    EXPECT_GT(figure, 0) << c.name;
  }

  // A click on another atom after a measured pair starts a new pair:
  // nothing is measured until its second atom.
  canvas->SelectTool(4);
  ClickAtom(atomOf[0]);
  ClickAtom(atomOf[1]);
  frame->GetOutputText()->Clear();
  ClickAtom(atomOf[2]);
  EXPECT_EQ(Current()->pickCount_, 1);
  EXPECT_EQ(Output().Find("l(C"), wxNOT_FOUND) << Output();
  // A double click picks but never measures.
  const std::array<double, 2> at = Project(phase.atoms_[atomOf[3]]->p_);
  Mouse(wxEVT_LEFT_DCLICK, at);
  EXPECT_EQ(Output().Find("l(C"), wxNOT_FOUND) << Output();
  SaveScreenshot(frame, "ViewPicking_measured");
}

// Choosing the select or a measurement tool clears the selection of every
// document, with an undo step only for a document that had something
// selected; rotate, translate and magnify keep it.
TEST_F(ViewPicking, ToolChoiceClearsSelectionsWithoutEmptyUndoSteps) {
  Show(kRockSalt);
  const int start = Doc()->MaxUndoLevel();
  canvas->SelectTool(1);
  EXPECT_EQ(Doc()->MaxUndoLevel(), start) << "nothing was selected";
  ClickAtom(FrontAtom());
  ASSERT_EQ(Current()->pickCount_, 1);
  const int picked = Doc()->MaxUndoLevel();
  for (int keep : {0, 2, 3}) {
    canvas->SelectTool(keep);
    EXPECT_EQ(Current()->pickCount_, 1) << keep;
  }
  canvas->SelectTool(4);
  EXPECT_EQ(Current()->pickCount_, 0);
  EXPECT_EQ(Doc()->MaxUndoLevel(), picked + 1);
  canvas->SelectTool(5);
  EXPECT_EQ(Doc()->MaxUndoLevel(), picked + 1);
}

// Shift-clicks add atoms to the selection without recording them as picks;
// each added atom is still reported as itself, on the Output page and the
// status line: three atoms of one site of rock salt, at three places, give
// three reports. A Shift-click that takes an atom out again reports nothing.
TEST_F(ViewPicking, ShiftClickReportsEachAddedAtomAsItself) {
  Show(kRockSalt);
  canvas->SelectTool(1);
  Crystal &phase = *Current()->phases_[0];
  const unsigned long front = FrontAtom();
  std::vector<unsigned long> atoms = {front};
  for (unsigned long i = 0; i < phase.atoms_.size() && atoms.size() < 3; i++) {
    if (phase.atoms_[i]->site_ != phase.atoms_[front]->site_) continue;
    if (std::fabs(Depth(phase.atoms_[i]->p_) - Depth(phase.atoms_[front]->p_)) > 1e-3) continue;
    bool apart = true;
    for (unsigned long a : atoms) {
      const auto p = Project(phase.atoms_[a]->p_), q = Project(phase.atoms_[i]->p_);
      apart = apart && std::hypot(p[0] - q[0], p[1] - q[1]) > 20.0;
    }
    if (apart) atoms.push_back(i);
  }
  ASSERT_EQ(atoms.size(), 3u);
  wxStatusBar *bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  // What the atom report itself prints for an atom.
  auto reportOf = [&](unsigned long atom) {
    frame->GetOutputText()->Clear();
    bar->SetStatusText("");
    Current()->Output_Atom_info(0, static_cast<int>(atom), 0);
    PumpUntil([bar] { return !bar->GetStatusText().empty(); }, 1000);
    return std::make_pair(std::string(Output().utf8_str()),
                          std::string(bar->GetStatusText().utf8_str()));
  };

  for (size_t k = 0; k < atoms.size(); k++) {
    const auto expected = reportOf(atoms[k]);
    ASSERT_FALSE(expected.first.empty());
    frame->GetOutputText()->Clear();
    bar->SetStatusText("");
    Click(Project(phase.atoms_[atoms[k]]->p_), k > 0);
    PumpUntil([bar] { return !bar->GetStatusText().empty(); }, 1000);
    EXPECT_TRUE(Current()->phases_[0]->atoms_[atoms[k]]->flags_ & XAtom::SELECTED) << k;
    EXPECT_EQ(std::string(Output().utf8_str()), expected.first) << "atom " << k;
    EXPECT_EQ(std::string(bar->GetStatusText().utf8_str()), expected.second) << "atom " << k;
  }
  // Only the first click recorded a pick.
  EXPECT_EQ(Current()->pickCount_, 1);

  frame->GetOutputText()->Clear();
  Click(Project(phase.atoms_[atoms[1]]->p_), true);
  EXPECT_FALSE(Current()->phases_[0]->atoms_[atoms[1]]->flags_ & XAtom::SELECTED);
  EXPECT_TRUE(Output().empty()) << Output();
}

// The first view and Fit to Screen show every ball of rock salt whole, at
// the site's full radius (the largest any model draws), the octahedra's
// ligands beyond the cell's faces included.
TEST_F(ViewPicking, FitToScreenShowsEveryDrawnBall) {
  Scene *scene = Show(kRockSalt);
  scene->zoom_ = 3.0f;
  scene->translation_[0] = 0.4f;
  wxCommandEvent fit(wxEVT_MENU, NorixFrame::ID_FIT);
  frame->ProcessWindowEvent(fit);
  EXPECT_NE(scene->zoom_, 3.0f);
  Crystal &phase = *scene->phases_[0];
  const double Z = scene->zoom_ * scene->scale_ * canvas->fitFactor_;
  const double pixelsPerUnit = 0.5 * canvas->width_;
  int outside = 0;
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    const XAtom &atom = *phase.atoms_[i];
    const double r = phase.sites_[atom.site_]->radius_ * Z * pixelsPerUnit;
    const auto at = Project(atom.p_);
    if (at[0] - r < 0 || at[0] + r > canvas->width_ || at[1] - r < 0 ||
        at[1] + r > canvas->height_)
      outside++;
  }
  EXPECT_GT(phase.atoms_.size(), 27u) << "ligands beyond the cell are drawn";
  EXPECT_EQ(outside, 0);
  Paint();
  SaveScreenshot(frame, "ViewPicking_fit");
}

// Ctrl+Tab and Ctrl+Shift+Tab in the view walk the tabs round; Tab alone
// does nothing.
TEST_F(ViewPicking, CtrlTabWalksTheTabsRoundInBothDirections) {
  for (int k = 0; k < 3; k++) ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  const int n = static_cast<int>(tabs->GetPageCount());
  ASSERT_EQ(n, 3);
  auto key = [this](bool shift, bool ctrl) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.SetEventObject(canvas);
    e.m_keyCode = WXK_TAB;
    e.m_shiftDown = shift;
    e.m_controlDown = ctrl;
    canvas->GetEventHandler()->ProcessEvent(e);
    Pump(10);
  };
  tabs->SetSelection(0);
  Pump(10);
  key(true, true);
  EXPECT_EQ(tabs->GetSelection(), n - 1);
  key(false, true);
  EXPECT_EQ(tabs->GetSelection(), 0);
  key(false, true);
  EXPECT_EQ(tabs->GetSelection(), 1);
  EXPECT_EQ(canvas->GetDocument(), tabs->documents_[1]);
  key(false, false);
  EXPECT_EQ(tabs->GetSelection(), 1);
}
