// Site potentials through the outside lattice-energy program (a stand-in
// script that records its arguments takes its place) and the model
// densities of rock salt, each one undo step.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "CrystalToolTest.h"
#include "MessageBoxRecord.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tools/SiteTools.h"
#include "gui/view/nxGLCanvas.h"

namespace fs = std::filesystem;

namespace {

// Answers every IO::scanf with `answer` (one number) while it lives;
// counts the questions.
class Answers {
 public:
  explicit Answers(const char *answer) : old_(IO::scanf) {
    text = answer;
    asked = 0;
    IO::scanf = &Answer;
  }
  ~Answers() { IO::scanf = old_; }
  static std::string text;
  static int asked;

 private:
  static int Answer(const char *, const char *format, ...) {
    asked++;
    if (text.empty()) return 0;  // the input window closed without OK
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(text.c_str(), format, args);
    va_end(args);
    return n;
  }
  IO::ScanFunc old_;
};
std::string Answers::text;
int Answers::asked = 0;

std::string Slurp(const fs::path &p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TorveFiles, BaseNameOfTheExchangedFiles) {
  Scene scene(0);
  const struct {
    const char *file, *base;
  } cases[] = {{"x.cif", "x"}, {"noext", "noext"}, {".x", ".x"}, {"a.b.cif", "a.b"},
               {"q?.cif", "torve"}, {"a|b.cif", "torve"}, {"", "torve"}};
  for (const auto &c : cases) {
    scene.fileName_ = c.file;
    EXPECT_EQ(TorveBaseName(&scene), c.base) << c.file;
  }
  EXPECT_EQ(TorveBaseName(nullptr), "torve");
}

class SiteTools : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
  }
  void TearDown() override {
    if (!savedProgvar_.empty()) progvar = savedProgvar_;
    CrystalToolTest::TearDown();
  }
  // Puts a stand-in "torve" (a shell script with `body`) into a program
  // folder of its own for the test; its data files stay reachable there.
  void StandIn(const std::string &body) {
    const fs::path program = dir / "program";
    fs::create_directories(program);
    if (savedProgvar_.empty()) savedProgvar_ = progvar;
    for (const char *data : {"asfdc", "elements.ini"})
      if (fs::exists(savedProgvar_ + data))
        fs::copy_file(savedProgvar_ + data, program / data, fs::copy_options::overwrite_existing);
    const fs::path script = program / "torve";
    std::ofstream(script) << "#!/bin/sh\n" << body;
    ::chmod(script.c_str(), 0755);
    progvar = program.string() + "/";
  }
  std::string Output() { return std::string(frame->GetOutputText()->GetValue().utf8_str()); }

 private:
  std::string savedProgvar_;
};

TEST_F(SiteTools, TheProgramGetsBothPathsAndItsOutputIsPrinted) {
  const fs::path args = dir / "args.txt";
  StandIn("printf '%s\\n' \"$@\" > '" + args.string() +
          "'\necho chatter\necho 'Madelung energy  -8.92 eV' > \"$2\"\necho 'site 1 potential' >> \"$2\"\n");
  Answers answers("1.0");
  EXPECT_TRUE(RunSitePotentials(*frame));
  const std::string tmp = prefdir + "tmp/";
  EXPECT_EQ(Slurp(args), tmp + "NaCl.pme\n" + tmp + "NaCl.torve\n");
  EXPECT_TRUE(fs::exists(tmp + "NaCl.pme"));
  const std::string out = Output();
  EXPECT_NE(out.find("Madelung energy  -8.92 eV\nsite 1 potential\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("chatter"), std::string::npos) << "the program's own output is dropped";
}

// A run that fails (a status other than 0, or no results written) is
// reported once, with the status, and counts as not done; an output left
// by an earlier run is not printed as this run's.
TEST_F(SiteTools, AFailedRunPrintsNoOldOutput) {
  const std::string stale = prefdir + "tmp/NaCl.torve";
  const struct {
    const char *body;
    const char *says;
  } cases[] = {
      {"exit 3\n", "status 3"},
      {"echo 'half a result' > \"$2\"\nexit 2\n", "status 2"},
      {"exit 0\n", "status 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    std::ofstream(stale) << "results of an earlier run\n";
    StandIn(c.body);
    Answers answers("1.0");
    ShownMessage box;
    bool ran = true;
    wxTEST_DIALOG(ran = RunSitePotentials(*frame), RecordMessageBox(&box));
    EXPECT_FALSE(ran);
    EXPECT_NE(box.message.find(c.says), std::string::npos) << box.message;
    EXPECT_NE(box.message.find("no results"), std::string::npos) << box.message;
    const std::string out = Output();
    EXPECT_EQ(out.find("earlier run"), std::string::npos) << out;
    EXPECT_EQ(out.find("half a result"), std::string::npos) << out;
  }
}

// No program, or a file of that name that cannot be run: the user is told
// so and where the program belongs, before any question, and nothing is
// written or printed.
TEST_F(SiteTools, AMissingProgramIsReportedBeforeAnyQuestion) {
  const std::string stale = prefdir + "tmp/NaCl.torve";
  std::ofstream(stale) << "results of an earlier run\n";
  StandIn("exit 0\n");
  const fs::path program = dir / "program" / "torve";
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "not executable" : "missing");
    fs::remove(program);
    if (present) std::ofstream(program) << "not a program\n";
    fs::remove(prefdir + "tmp/NaCl.pme");
    Answers answers("1.0");
    ShownMessage box;
    bool ran = true;
    wxTEST_DIALOG(ran = RunSitePotentials(*frame), RecordMessageBox(&box));
    EXPECT_FALSE(ran);
    EXPECT_NE(box.message.find("TORVE was not found"), std::string::npos) << box.message;
    EXPECT_NE(box.message.find(program.string()), std::string::npos) << box.message;
    EXPECT_EQ(Answers::asked, 0);
    EXPECT_FALSE(fs::exists(prefdir + "tmp/NaCl.pme"));
    EXPECT_EQ(Output().find("earlier run"), std::string::npos);
  }
}

TEST_F(SiteTools, ModelDensitiesAreUndoSteps) {
  Document *doc = Doc();
  const int undo = doc->MaxUndoLevel();
  Crystal &phase = *Current()->phases_[0];
  {
    Answers answers("0.3");
    EXPECT_TRUE(RunModelDensity(*frame, NorixFrame::ID_MODEL_DENSITY_FIRST));
    EXPECT_EQ(Answers::asked, 1);
  }
  Crystal &withGrid = *Current()->phases_[0];
  ASSERT_TRUE(withGrid.volData_.get() && withGrid.volData_->HasData());
  int n[3];
  withGrid.cell_.CalcGridNo(n, 0.3f);
  EXPECT_EQ(withGrid.volData_->n_[0], n[0]);
  EXPECT_EQ(doc->MaxUndoLevel(), undo + 1);
  EXPECT_GT(Current()->isosurface_.get() ? 1 : 0, 0);
  // The electron density integrates to F(000) = 4 (11 + 17) electrons.
  double sum = 0.0;
  const VolData &v = *withGrid.volData_;
  for (int k = 0; k < v.n_[2]; k++)
    for (int j = 0; j < v.n_[1]; j++)
      for (int i = 0; i < v.n_[0]; i++) sum += v.data_[v.Index(i, j, k)];
  const double volume = withGrid.cell_.c2o_.Determinant();
  EXPECT_NEAR(sum * volume / (n[0] * n[1] * n[2]), 112.0, 0.5);
  Pump(50);
  SaveScreenshot(frame, "model_density_rock_salt");

  // The Patterson map of that grid, and undo back to the density.
  const std::vector<float> density = withGrid.volData_->data_;
  EXPECT_TRUE(RunModelDensity(*frame, NorixFrame::ID_PATTERSON_FROM_DATA));
  EXPECT_NE(Current()->phases_[0]->volData_->data_, density);
  ASSERT_TRUE(doc->undo(1));
  EXPECT_EQ(Current()->phases_[0]->volData_->data_, density);
  ASSERT_TRUE(doc->undo(1));
  EXPECT_FALSE(Current()->phases_[0]->volData_.get() && Current()->phases_[0]->volData_->HasData());
  (void)phase;
}

TEST_F(SiteTools, ResolutionsBelowTheLimitBecomeTheDefault) {
  for (const char *answer : {"0", "0.005", ""}) {
    SCOPED_TRACE(answer);
    Answers answers(answer);
    ASSERT_TRUE(RunModelDensity(*frame, NorixFrame::ID_MODEL_DENSITY_FIRST + 1));
    int n[3];
    Crystal &p = *Current()->phases_[0];
    p.cell_.CalcGridNo(n, 0.05f);
    EXPECT_EQ(p.volData_->n_[0], n[0]);
  }
}

}  // namespace
