// The File menu's Export Data: the offered file types, the names and the
// dialog's filter that follow each other, the option questions and the export through the core's dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "ErrorLog.h"
#include "SaveDialogSteps.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/util/IO.h"
#include "core/model/Crystal.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/common/ScanfDialog.h"
#include "gui/export/ExportDataCommand.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/RecentFilesMenu.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/OutputCapture.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The dialog place of export type `id`, which the dialog remembers.
int Place(int id) { return FindExportType(id)->dialogPlace; }

// The types of the dialog follow their rows: those that write a grid for a
// scene with one, the others for a scene with sites, in the order of their
// places, each filter standing for its type. The shipped types come first.
TEST(ExportDataTypes, OfferedByContent) {
  struct Case {
    unsigned flags;
    int shipped;      // the shipped types offered
    int first, last;  // export ids of the first and the last of them
  } cases[] = {{3, 20, EXPORT_3ED, EXPORT_XTL},
               {1, 14, EXPORT_CIF, EXPORT_XTL},
               {2, 6, EXPORT_3ED, EXPORT_PGRID},
               {0, 0, EXPORT_UNKNOWN, EXPORT_UNKNOWN}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    const ExportDataOffer o = OfferedExportTypes(c.flags);
    // Every row of the dialog is offered for the content it writes.
    size_t rows = 0;
    for (int place = 0; const ExportType *t = ExportTypeAtDialogPlace(place); place++)
      rows += (c.flags & ((t->writes & kWritesGrid) ? 2u : 1u)) != 0;
    ASSERT_EQ(o.types.size(), rows);
    ASSERT_GE(static_cast<int>(o.types.size()), c.shipped);
    // Label and patterns of each entry: two parts per entry, filter i
    // standing for types[i].
    const wxArrayString parts = wxSplit(o.wildcard, '|', 0);
    ASSERT_EQ(parts.size(), 2 * o.types.size());
    for (size_t i = 0; i < o.types.size(); i++) {
      EXPECT_EQ(std::string(parts[2 * i].utf8_str()), o.types[i]->label);
      EXPECT_EQ(std::string(parts[2 * i + 1].utf8_str()), o.types[i]->patterns);
      if (i > 0) {
        EXPECT_LT(o.types[i - 1]->dialogPlace, o.types[i]->dialogPlace);
      }
    }
    if (c.shipped) {
      EXPECT_EQ(o.types.front()->id, c.first);
      EXPECT_EQ(o.types[c.shipped - 1]->id, c.last);
    }
  }
}

TEST(ExportDataTypes, NamesGetTheTypesExtension) {
  struct Case {
    const char *chosen;
    int id;
    const char *written;
  } cases[] = {{"/d/model", EXPORT_XYZ, "/d/model.xyz"},
               {"/d/CONFIG", EXPORT_CONFIG, "/d/CONFIG"},
               {"/d/MYCONF", EXPORT_CONFIG, "/d/MYCONF.config"},
               {"/d/x.CIF", EXPORT_CIF, "/d/x.CIF"},
               {"/d/v1.0/x", EXPORT_CIF, "/d/v1.0/x.cif"},
               {"/d/a.b.ins", EXPORT_KELMOR, "/d/a.b.ins"},
               {"/d/POSCAR", EXPORT_VASP, "/d/POSCAR.vasp"},
               {"/d/out.p1", EXPORT_VASP_ALL, "/d/out.p1"},
               // A type the dialog does not offer leaves the name alone.
               {"/d/sites", EXPORT_TXT, "/d/sites"}};
  for (const Case &c : cases) EXPECT_EQ(WithExportDataExtension(c.chosen, c.id), c.written);
}

// Answers an option dialog with row `row` (and the Niggli box as given).
class AnswerOption : public wxExpectModalBase<ExportOptionDialog, AnswerOption> {
 public:
  explicit AnswerOption(int row, bool niggli = false) : row_(row), niggli_(niggli) {}

 protected:
  int OnInvoked(ExportOptionDialog *dialog) const override {
    dialog->GetChoices()->SetSelection(row_);
    if (niggli_) dialog->GetNiggliCheck()->SetValue(true);
    return wxID_OK;
  }

 private:
  int row_;
  bool niggli_;
};

// Records the filter the file dialog starts with and cancels it.
class SeeFilter : public wxExpectModalBase<wxFileDialog, SeeFilter> {
 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    filter = dialog->GetFilterIndex();
    wildcard = std::string(dialog->GetWildcard().utf8_str());
    return wxID_CANCEL;
  }

 public:
  static int filter;
  static std::string wildcard;
};
int SeeFilter::filter = -1;
std::string SeeFilter::wildcard;

class ExportData : public MainFrameTest {
 protected:
  ExportData() : MainFrameTest(wxSize(700, 560), wxPoint(30, 30)) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    savedType_ = defParam.exportDataType_;
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    defParam.exportDataType_ = savedType_;
  }

  Scene *Open(const std::string &path) {
    if (!frame->OpenFile(wxString::FromUTF8(path), 0)) return nullptr;
    Pump(50);
    return canvas->GetCurrentScene();
  }

  void Menu() {
    wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_DATA);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }

 private:
  int savedType_ = 0;
};

// A CIF written under a bare name gets ".cif", the status line names the
// file, it enters the recent files, and the type is remembered: the next
// dialog starts on it, also for a scene that offers fewer types.
TEST_F(ExportData, CifIsWrittenAnnouncedAndRemembered) {
  ASSERT_NE(Open(NORIX_DATA_DIR "examples/NaCl.cif"), nullptr);
  const std::string chosen = (dir / "salt").string();
  EXPECT_TRUE(ExportChosenData(*frame, chosen, EXPORT_CIF));
  const std::string written = chosen + ".cif";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_NE(ReadAll(written).find("_cell_length_a"), std::string::npos);
  EXPECT_EQ(std::string(LastMessage().utf8_str()),
            "The file was successfully saved to: " + written);
  EXPECT_EQ(defParam.exportDataType_, Place(EXPORT_CIF));

  // Sites only: the structure group starts the list, so the CIF is filter 0.
  wxTEST_DIALOG(Menu(), SeeFilter());
  EXPECT_EQ(SeeFilter::filter, 0);
  EXPECT_EQ(SeeFilter::wildcard.rfind("CIF file (*.cif)|*.cif|", 0), 0u) << SeeFilter::wildcard;
  // Cancelling keeps the remembered type.
  defParam.exportDataType_ = Place(EXPORT_VASP);
  wxTEST_DIALOG(Menu(), SeeFilter());
  EXPECT_EQ(SeeFilter::filter, Place(EXPORT_VASP) - Place(EXPORT_CIF));
  EXPECT_EQ(defParam.exportDataType_, Place(EXPORT_VASP));
}

// The proposed name has the extension of the type the dialog preselects
// (the one chosen last), not that of the first type of the list, whether
// the list starts with the volumetric or with the structure types.
TEST_F(ExportData, TheProposedNameFollowsThePreselectedType) {
  struct Case {
    const char *file, *stem;
    int type;
  } cases[] = {{NORIX_DATA_DIR "examples/NaCl.cif", "NaCl", EXPORT_VASP},
               {NORIX_DATA_DIR "examples/NaCl.cif", "NaCl", EXPORT_XYZ},
               {NORIX_DATA_DIR "examples/NaCl.cif", "NaCl", EXPORT_CONFIG},
               {NORIX_DATA_DIR "examples/NaCl.cif", "NaCl", EXPORT_CIF},
               {NORIX_SOURCE_DIR "/tests/data/volume/grids/field.cube", "field", EXPORT_M3D},
               {NORIX_SOURCE_DIR "/tests/data/volume/grids/field.cube", "field", EXPORT_3ED}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    Scene *scene = Open(c.file);
    ASSERT_NE(scene, nullptr);
    scene->ResetDataFlag();
    // The structure types follow the six grid types where a grid is offered.
    const int first = (scene->dataFlags_ & 2) ? EXPORT_3ED : EXPORT_CIF;
    defParam.exportDataType_ = Place(c.type);
    std::string name;
    int filter = -1;
    wxTEST_DIALOG(Menu(), ReadProposedName(&name, &filter));
    EXPECT_EQ(name, std::string(c.stem) + "." + ExportExtension(c.type));
    EXPECT_EQ(filter, Place(c.type) - Place(first));
  }
}

// The dialog keeps its name and its filter telling one type, as the picture
// exports' dialogs do: choosing another filter gives the proposed name that
// type's extension, a name typed with another offered type's extension
// selects that type, which is the one written, and a name without one gets
// the chosen type's. Of two types with one extension (SHELX and KELMOR
// ".ins"), a typed name keeps the one chosen.
TEST_F(ExportData, TheNameAndTheFilterOfTheDialogFollowEachOther) {
  MainFrameTest::Open(NORIX_DATA_DIR "examples/NaCl.cif", "NaCl.cif");
  ASSERT_FALSE(HasFatalFailure());
  auto filterOf = [](int id) { return Place(id) - Place(EXPORT_CIF); };
  const int cif = filterOf(EXPORT_CIF), pdb = filterOf(EXPORT_PDB),
            kelmor = filterOf(EXPORT_KELMOR), xtl = filterOf(EXPORT_XTL);
  const struct {
    int filter;         // chosen in the dialog, -1 for none
    const char *typed;  // then typed, "" for nothing
    std::vector<std::string> names;
    std::vector<int> filters;
    const char *written;
    int type;
    const char *holds;
  } cases[] = {
      {pdb, "", {"NaCl.cif", "NaCl.pdb"}, {cif, pdb}, "NaCl.pdb", EXPORT_PDB, "CRYST1"},
      {pdb, "typed.cif", {"NaCl.cif", "NaCl.pdb", "typed.cif"}, {cif, pdb, cif}, "typed.cif",
       EXPORT_CIF, "_cell_length_a"},
      {pdb, "plain", {"NaCl.cif", "NaCl.pdb", "plain"}, {cif, pdb, pdb}, "plain.pdb", EXPORT_PDB,
       "CRYST1"},
      {kelmor, "k.ins", {"NaCl.cif", "NaCl.ins", "k.ins"}, {cif, kelmor, kelmor}, "k.ins",
       EXPORT_KELMOR, ""},
      {-1, "up.XTL", {"NaCl.cif", "up.XTL"}, {cif, xtl}, "up.XTL", EXPORT_XTL, "CELL"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.written);
    defParam.exportDataType_ = Place(EXPORT_CIF);
    SaveDialogSeen seen;
    wxTEST_DIALOG(Menu(), SaveDialogSteps(&seen, c.filter, c.typed));
    EXPECT_EQ(seen.names, c.names);
    EXPECT_EQ(seen.filters, c.filters);
    const fs::path path = dir / c.written;
    EXPECT_NE(ReadAll(path).find(c.holds), std::string::npos) << path;
    EXPECT_EQ(defParam.exportDataType_, Place(c.type));
    fs::remove(path);
  }
  // Nothing else was written: only the document's own file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // The typed type is written also where the dialog's filter did not follow.
  const std::vector<wxString> ext = {"cif", "pdb", "ins", "ins", "xtl"};
  wxString typed = "/d/x.CIF";
  EXPECT_EQ(TypedExportType(typed, ext, 1), 0);
  EXPECT_EQ(typed, "/d/x.CIF");
  typed = "/d/k.ins";
  EXPECT_EQ(TypedExportType(typed, ext, 3), 3);
  EXPECT_EQ(TypedExportType(typed, ext, 0), 2);
  typed = "/d/v1.pdb/x";
  EXPECT_EQ(TypedExportType(typed, ext, 4), 4);
  EXPECT_EQ(typed, "/d/v1.pdb/x.xtl");
}

// A grid's export follows the same rule: a name typed with another grid
// type's extension selects and writes that type. A type the program reads
// but does not write (XCrySDen ".xsf") is no type of the list, so such a
// name is only a name and gets the chosen type's extension.
TEST_F(ExportData, AGridNameTypedWithAnotherGridTypeIsWrittenAsThatType) {
  MainFrameTest::Open(NORIX_SOURCE_DIR "/tests/data/volume/grids/field.cube", "field.cube");
  ASSERT_FALSE(HasFatalFailure());
  const int ged = Place(EXPORT_3ED) - Place(EXPORT_3ED), grd = Place(EXPORT_GRD) - Place(EXPORT_3ED),
            pgrid = Place(EXPORT_PGRID) - Place(EXPORT_3ED);
  const struct {
    int filter;
    const char *typed;
    std::vector<std::string> names;
    std::vector<int> filters;
    const char *written;
    int type;
  } cases[] = {
      {-1, "map.grd", {"field.3ed", "map.grd"}, {ged, grd}, "map.grd", EXPORT_GRD},
      {grd, "map.PGRID", {"field.3ed", "field.grd", "map.PGRID"}, {ged, grd, pgrid}, "map.PGRID",
       EXPORT_PGRID},
      {-1, "map.xsf", {"field.3ed", "map.xsf"}, {ged, ged}, "map.xsf.3ed", EXPORT_3ED},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.written);
    defParam.exportDataType_ = Place(EXPORT_3ED);
    SaveDialogSeen seen;
    wxTEST_DIALOG(Menu(), SaveDialogSteps(&seen, c.filter, c.typed));
    EXPECT_EQ(seen.names, c.names);
    EXPECT_EQ(seen.filters, c.filters);
    EXPECT_TRUE(fs::exists(dir / c.written)) << c.written;
    EXPECT_EQ(defParam.exportDataType_, Place(c.type));
    fs::remove(dir / c.written);
  }
}

// A cube file keeps its atoms in a second phase: a structure export of the
// first phase, which holds only the grid, fails with a message that says so,
// writes no file and announces nothing.
TEST_F(ExportData, PhaseWithoutSitesIsNotWrittenAsAStructure) {
  ASSERT_NE(Open(NORIX_TEST_DATA_DIR "formats/sim/ase.cube"), nullptr);
  const wxString before = LastMessage();
  const std::string chosen = (dir / "grid").string();
  OutputCapture capture;
  EXPECT_FALSE(ExportChosenData(*frame, chosen, EXPORT_CIF));
  EXPECT_FALSE(fs::exists(chosen + ".cif"));
  EXPECT_NE(OutputCapture::err().find("holds no sites"), std::string::npos)
      << OutputCapture::err();
  EXPECT_EQ(LastMessage(), before);
}

// The hidden-atoms question: No leaves hidden atoms out (option 1).
TEST_F(ExportData, HiddenAtomsQuestionForXyz) {
  Scene *scene = Open(NORIX_DATA_DIR "examples/NaCl.cif");
  ASSERT_NE(scene, nullptr);
  Crystal &phase = *scene->phases_[0];
  ASSERT_GT(phase.atoms_.size(), 2u);
  phase.atoms_[0]->flags_ &= ~XAtom::SHOWN;
  const fs::path all = dir / "all", shown = dir / "shown";
  wxTEST_DIALOG(ExportChosenData(*frame, all.string(), EXPORT_XYZ),
                wxExpectModal<wxMessageDialog>(wxYES));
  wxTEST_DIALOG(ExportChosenData(*frame, shown.string(), EXPORT_XYZ),
                wxExpectModal<wxMessageDialog>(wxNO));
  auto firstLine = [](const std::string &text) { return std::stoi(text.substr(0, text.find('\n'))); };
  EXPECT_EQ(firstLine(ReadAll(all.string() + ".xyz")),
            firstLine(ReadAll(shown.string() + ".xyz")) + 1);
}

// SHELX and KELMOR share ".ins" but not their writers.
TEST_F(ExportData, ShelxAndKelmorAreDifferentWriters) {
  ASSERT_NE(Open(NORIX_DATA_DIR "examples/NaCl.cif"), nullptr);
  EXPECT_TRUE(ExportChosenData(*frame, (dir / "s").string(), EXPORT_SHELX));
  EXPECT_TRUE(ExportChosenData(*frame, (dir / "k").string(), EXPORT_KELMOR));
  const std::string shelx = ReadAll(dir / "s.ins"), kelmor = ReadAll(dir / "k.ins");
  EXPECT_NE(shelx.find("CELL"), std::string::npos) << shelx;
  EXPECT_NE(shelx, kelmor);
}

// A molecule written as VASP gets a cubic cell on a copy: the document's
// sites keep their Cartesian coordinates.
TEST_F(ExportData, MoleculeGetsACellOnACopyOnly) {
  Scene *scene = Open(NORIX_SOURCE_DIR "/tests/data/formats/molecule/ethanol_ase.xyz");
  ASSERT_NE(scene, nullptr);
  Crystal &phase = *scene->phases_[0];
  ASSERT_LT(phase.cell_.latticeId_, 0);
  const float x0 = phase.sites_[0]->xyz_[0];
  wxTEST_DIALOG(ExportChosenData(*frame, (dir / "mol").string(), EXPORT_VASP), AnswerOption(0));
  const std::string poscar = ReadAll(dir / "mol.vasp");
  EXPECT_FALSE(poscar.empty());
  EXPECT_EQ(phase.sites_[0]->xyz_[0], x0);
  EXPECT_LT(phase.cell_.latticeId_, 0);
  // The coordinates written are fractional: all within [0, 1].
  std::istringstream in(poscar);
  std::string line;
  int lineNo = 0, coordinates = 0;
  bool direct = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.find("Direct") != std::string::npos) {
      direct = true;
      continue;
    }
    if (!direct) continue;
    std::istringstream v(line);
    double x, y, z;
    if (!(v >> x >> y >> z)) break;
    coordinates++;
    for (double c : {x, y, z}) {
      EXPECT_GE(c, -1e-6) << line;
      EXPECT_LE(c, 1 + 1e-6) << line;
    }
  }
  EXPECT_TRUE(direct) << poscar;
  EXPECT_EQ(coordinates, static_cast<int>(phase.sites_.size())) << poscar;
}

// The m3d normalisation chosen reaches the writer: 32-bit conversion and a
// 24-bit rescale give different files.
TEST_F(ExportData, M3dNormalisationIsPassedOn) {
  Scene *scene = Open(NORIX_SOURCE_DIR "/tests/data/volume/grids/field.cube");
  ASSERT_NE(scene, nullptr);
  const std::vector<const ExportType *> offered = OfferedExportTypes(scene->dataFlags_).types;
  ASSERT_NE(std::find(offered.begin(), offered.end(), FindExportType(EXPORT_M3D)), offered.end());
  wxTEST_DIALOG(ExportChosenData(*frame, (dir / "direct").string(), EXPORT_M3D),
                AnswerOption(0));
  wxTEST_DIALOG(ExportChosenData(*frame, (dir / "rescaled").string(), EXPORT_M3D),
                AnswerOption(3));
  const std::string a = ReadAll(dir / "direct.m3d"), b = ReadAll(dir / "rescaled.m3d");
  EXPECT_FALSE(a.empty());
  EXPECT_FALSE(b.empty());
  EXPECT_NE(a, b);
}

// Asked for the Niggli-reduced cell when the outside program gives nothing,
// the P1 file holds the structure as it is, after the failure message.
TEST_F(ExportData, P1WithoutAReducedCellWritesTheStructureAsItIs) {
  ASSERT_NE(Open(NORIX_DATA_DIR "examples/NaCl.cif"), nullptr);
  const std::string saved = progvar;
  progvar = dir.string() + "/";  // no script there
  fs::remove(prefdir + "tmp/data.sto");
  bool ok = false;
  wxTEST_DIALOG(ok = ExportChosenData(*frame, (dir / "cell").string(), EXPORT_VASP_ALL),
                AnswerOption(1, true),
                wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Niggli failure"));
  progvar = saved;
  EXPECT_TRUE(ok);
  const std::string p1 = ReadAll(dir / "cell.p1");
  EXPECT_NE(p1.find("Cartesian"), std::string::npos) << p1;
  EXPECT_NE(p1.find("5.64"), std::string::npos) << p1;
}

}  // namespace

// Esc on the first question of the lattice-energy input (its ionic
// radius) declines the export: nothing is written, no error is reported,
// and the Output page says that the input was not written.
class DeclineQuestion : public wxExpectModalBase<ScanfDialog, DeclineQuestion> {
 protected:
  int OnInvoked(ScanfDialog *) const override { return wxID_CANCEL; }
};

TEST_F(ExportData, EscapeOnALatticeEnergyQuestionIsNoFailure) {
  ASSERT_NE(Open(NORIX_DATA_DIR "examples/NaCl.cif"), nullptr);
  const std::string chosen = (dir / "salt.pme").string();
  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  bool written = true;
  wxTEST_DIALOG(written = ExportChosenData(*frame, chosen, EXPORT_PME),
                DeclineQuestion());
  wxLog::SetActiveTarget(old);
  EXPECT_FALSE(written);
  EXPECT_EQ(log->errors, std::vector<std::string>());
  delete log;
  EXPECT_NE(std::string(LastMessage().utf8_str()).find("the TORVE input is not written"),
            std::string::npos)
      << LastMessage();
  EXPECT_FALSE(fs::exists(chosen));
}

namespace {

// What one input dialog showed: its caption and the text its field offered.
struct QuestionSeen {
  std::string title, offered;
};

// Works the input dialogs of a command as a user does, each once it is up:
// notes what it shows, types the next answer (none: keeps what the field
// offers) and presses OK. Looks on a timer, from the dialogs' own loops,
// while it lives.
class AnswerQuestions {
 public:
  explicit AnswerQuestions(std::vector<const char *> answers) : answers_(std::move(answers)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { Step(); });
    timer_.Start(20);
  }
  std::vector<QuestionSeen> seen;

 private:
  void Step() {
    ScanfDialog *shown = nullptr;
    for (wxWindow *w : wxTopLevelWindows) {
      ScanfDialog *d = dynamic_cast<ScanfDialog *>(w);
      if (d && d->IsShown() && d->IsModal()) shown = d;
    }
    if (!shown) return;
    // A question past the answers (one that did not take its answer, or
    // one more than expected) is declined.
    if (seen.size() >= answers_.size()) {
      shown->Close();
      return;
    }
    seen.push_back({std::string(shown->GetTitle().utf8_str()),
                    std::string(shown->text->GetValue().utf8_str())});
    if (seen.size() == 1) SaveScreenshot(shown, "ExportData_lattice_energy_question");
    if (const char *answer = answers_[seen.size() - 1]) shown->text->ChangeValue(answer);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(shown->FindWindow(wxID_OK));
    shown->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  }
  std::vector<const char *> answers_;
  wxTimer timer_;
};

}  // namespace

// The two questions of the lattice-energy input are captioned as the
// program's own boxes, and the second input of a run offers the answers of
// the first, so OK alone writes them again.
TEST_F(ExportData, LatticeEnergyQuestionsAreCaptionedAndOfferTheLastAnswers) {
  ASSERT_NE(Open(NORIX_DATA_DIR "examples/NaCl.cif"), nullptr);
  const std::string caption = std::string(wxTheApp->GetAppDisplayName().utf8_str()) + " Input";
  const std::string first = (dir / "first.pme").string(), second = (dir / "second.pme").string();
  {
    AnswerQuestions answers({"2.5", "0.8"});
    EXPECT_TRUE(ExportChosenData(*frame, first, EXPORT_PME));
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].title, caption);
    EXPECT_EQ(answers.seen[1].title, caption);
  }
  {
    AnswerQuestions answers({nullptr, nullptr});
    EXPECT_TRUE(ExportChosenData(*frame, second, EXPORT_PME));
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].offered, "2.5");
    EXPECT_EQ(answers.seen[1].offered, "0.8");
  }
  for (const std::string &path : {first, second}) {
    std::istringstream lines(ReadAll(path));
    std::string title, values;
    std::getline(lines, title);
    std::getline(lines, values);
    EXPECT_EQ(values, "  2.50  0.80") << path;
  }
}
