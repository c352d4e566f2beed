// Vector image export of the 3D view: rock salt written as EPS, PDF,
// PostScript and SVG through gl2ps, the growing feedback buffer, failures
// that must leave no file behind, and the menu command with its dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/gl.h>
#include <gl2ps.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/xml/xml.h>

#include "GuiTest.h"
#include "ViewPicture.h"
#include "MainFrameTest.h"
#include "MessageBoxRecord.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/Polyhedron.h"
#include "core/model/XSite.h"
#include "core/render/DisplayLists.h"
#include "core/render/ShapeBatch.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/export/RasterExport.h"
#include "gui/export/VectorExport.h"
#include "gui/export/VectorPicture.h"
#include "gui/export/VectorShapes.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/WriteLimits.h"

namespace fs = std::filesystem;

namespace {

// The texts handed to the vector-text hook, which passes them on to gl2ps
// as the program's own hook does.
std::vector<std::string> gTexts;
int RecordAndPassText(const char *text, const char *font, short size, int align, float angle) {
  gTexts.push_back(text);
  return gl2psTextOpt(text, font, size, align, angle);
}

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Whether the file holds the colour `rgb` (bytes): as "#rrggbb" in SVG, as
// three numbers from 0 to 1 before a colour operator in PostScript and PDF
// drawing, or as the three bytes of a vertex in the binary triangle meshes
// of PDF shadings.
bool HoldsColour(const std::string &text, const unsigned char *rgb, bool binaryMeshes) {
  if (binaryMeshes && Count(text, std::string(reinterpret_cast<const char *>(rgb), 3)) >= 3)
    return true;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  if (text.find(hex) != std::string::npos) return true;
  static const std::regex triple(
      R"((?:^|\s)([01]?\.?\d*(?:e-?\d+)?)\s+([01]?\.?\d*(?:e-?\d+)?)\s+([01]?\.?\d*(?:e-?\d+)?)\s+(?:C|rg|RG|SP|ST|setrgbcolor)\b)");
  for (std::sregex_iterator it(text.begin(), text.end(), triple), end; it != end; ++it) {
    bool same = true;
    for (int k = 0; k < 3; k++) {
      const std::string v = (*it)[k + 1].str();
      if (v.empty() || v == ".") { same = false; break; }
      same = same && std::fabs(std::stod(v) - rgb[k] / 255.0) < 0.01;
    }
    if (same) return true;
  }
  return false;
}

// Files in `dir` other than `keep`.
std::vector<std::string> Others(const fs::path &dir, const std::string &keep) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().filename() != keep) out.push_back(e.path().filename().string());
  return out;
}

// Keeps error reports from the toolkit's message boxes (the text stays in
// LastMessage).
class QuietLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString &, const wxLogRecordInfo &) override {}
};

class VectorExport : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      StartLibraryOnce();
      if (HasFatalFailure()) return;
      InstallIoHooks();
      started = true;
    }
    savedLog_ = wxLog::SetActiveTarget(&quiet_);
    savedType_ = defParam.vectorType_;
    savedHook_ = GLContext::gl2pstext;
    GLContext::gl2pstext = &RecordAndPassText;
    gTexts.clear();
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(30, 30), wxSize(700, 560),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(80);
    frame->MakeCurrent();
    canvas = frame->GetCanvas();
    dir = fs::temp_directory_path() /
          ("norix-vector-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (frame) {
      canvas->SetDocument(nullptr);
      frame->GetNotebook()->documents_.clear();
      frame->Destroy();
    }
    Pump(20);
    defParam.vectorType_ = savedType_;
    GLContext::gl2pstext = savedHook_;
    fs::remove_all(dir);
    wxLog::SetActiveTarget(savedLog_);
  }

  // Rock salt from the bundled example on display; with `labels` every site
  // is labelled, with `flat` lighting is off so that every face has the
  // atom's own colour.
  Scene *OpenRockSalt(bool labels, bool flat, unsigned extraFlags = 0) {
    if (!frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0)) return nullptr;
    Pump(50);
    Scene *scene = canvas->GetCurrentScene();
    if (!scene) return nullptr;
    Crystal &phase = *scene->phases_[0];
    for (unsigned long s = 0; s < phase.sites_.size(); s++)
      if (labels) phase.sites_[s]->flags_ |= XSite::LABEL_SHOWN;
    if (flat) scene->style_.flags_ |= XStyle::LightingOff;
    scene->style_.flags_ |= extraFlags;
    Redraw(*scene);
    return scene;
  }

  // The garnet of the test data on display, as read.
  Scene *OpenGarnet() {
    if (!frame->OpenFile(NORIX_SOURCE_DIR "/tests/data/gui/grossular.cif", 0)) return nullptr;
    Pump(50);
    return canvas->GetCurrentScene();
  }

  // Builds the scene again and shows it, after its style or view changed.
  void Redraw(Scene &scene) {
    canvas->MakeContextCurrent();
    scene.Build(canvas, 2);
    canvas->SetupView();
    canvas->Refresh();
    canvas->Update();
    Pump(100);
  }

  // Copies an exported file to the artefacts.
  void Keep(const fs::path &file) {
    std::error_code ec;
    fs::copy_file(file, fs::path(NORIX_ARTEFACT_DIR) / ("vector_" + file.filename().string()),
                  fs::copy_options::overwrite_existing, ec);
  }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  fs::path dir;

 private:
  QuietLog quiet_;
  wxLog *savedLog_ = nullptr;
  int savedType_ = 0;
  GLContext::TextHook savedHook_ = nullptr;
};

// Fails the test when a file dialog is shown.
class NoFileDialog : public wxExpectModalBase<wxFileDialog, NoFileDialog> {
 protected:
  int OnInvoked(wxFileDialog *) const override {
    ADD_FAILURE() << "a file dialog was shown";
    return wxID_CANCEL;
  }
};

}  // namespace

// Every format is written complete and well formed, with the atoms'
// colours, the labels as text objects and the drawing state restored.
TEST_F(VectorExport, RockSaltInEveryFormat) {
  Scene *scene = OpenRockSalt(true, true);
  ASSERT_NE(scene, nullptr);
  const int stacks = scene->style_.cylinderStacks_;
  const Crystal &phase = *scene->phases_[0];
  ASSERT_GE(phase.sites_.size(), 2u);
  SaveScreenshot(frame, "VectorExport_rock_salt_labels_view");

  for (int type = 0; type < kVectorImageTypeCount; type++) {
    const std::string ext = kVectorImageTypes[type].extension;
    SCOPED_TRACE(ext);
    gTexts.clear();
    const fs::path file = dir / ("NaCl." + ext);
    ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), type), GL2PS_SUCCESS)
        << LastMessage();
    ASSERT_TRUE(fs::exists(file));
    Keep(file);
    // No temporary file is left beside the picture.
    for (const std::string &other : Others(dir, file.filename().string()))
      EXPECT_NE(other.rfind(file.filename().string(), 0), 0u) << other;
    const std::string text = ReadAll(file);

    if (ext == "eps") {
      EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF", 0), 0u);
      EXPECT_NE(text.find("%%BoundingBox:"), std::string::npos);
    } else if (ext == "ps") {
      EXPECT_EQ(text.rfind("%!PS-Adobe-3.0", 0), 0u);
      EXPECT_EQ(text.find("EPSF"), std::string::npos);
      EXPECT_NE(text.find("showpage"), std::string::npos);
    } else if (ext == "pdf") {
      EXPECT_EQ(text.rfind("%PDF", 0), 0u);
      const size_t eof = text.rfind("%%EOF");
      ASSERT_NE(eof, std::string::npos);
      EXPECT_EQ(text.find_first_not_of("\r\n", eof + 5), std::string::npos);
    } else {
      wxStringInputStream in(wxString::FromUTF8(text.c_str()));
      wxXmlDocument xml;
      ASSERT_TRUE(xml.Load(in));
      ASSERT_NE(xml.GetRoot(), nullptr);
      EXPECT_EQ(xml.GetRoot()->GetName(), "svg");
      EXPECT_GT(Count(text, "<polygon") + Count(text, "<path"), 10u);
    }
    for (unsigned long s = 0; s < 2; s++)
      EXPECT_TRUE(HoldsColour(text, phase.sites_[s]->colour_, ext == "pdf"))
          << "site " << s << " colour " << int(phase.sites_[s]->colour_[0]) << ","
          << int(phase.sites_[s]->colour_[1]) << "," << int(phase.sites_[s]->colour_[2]);
    // The labels reached the text hook and stand in the file as text.
    ASSERT_FALSE(gTexts.empty());
    EXPECT_NE(std::find(gTexts.begin(), gTexts.end(), "Na"), gTexts.end());
    EXPECT_NE(text.find("Na"), std::string::npos);
    EXPECT_NE(text.find("Cl"), std::string::npos);

    EXPECT_EQ(canvas->vectorOutput_, 0);
    EXPECT_EQ(scene->style_.cylinderStacks_, stacks);
  }
}

// A drawing that overflows the feedback buffer is captured again with a
// buffer four times as large, and the file holds one complete page.
TEST_F(VectorExport, OverflowRetriesWithALargerBufferAndWritesOnePage) {
  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  FeedbackBufferSizes sizes;
  sizes.initial = 64;  // the first capture (256 floats) holds a few triangles only
  const fs::path file = dir / "dense.pdf";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), 1, sizes), GL2PS_SUCCESS);
  const std::string text = ReadAll(file);
  EXPECT_EQ(Count(text, "%PDF"), 1u);
  EXPECT_EQ(Count(text, "%%EOF"), 1u);
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  // The labels the view shows are in the page once each, as in a page
  // written with the default buffer at once.
  const fs::path once = dir / "once.pdf";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(once.string()), 1), GL2PS_SUCCESS);
  const std::string reference = ReadAll(once);
  EXPECT_GT(Count(text, "(Cl)"), 0u);
  EXPECT_EQ(Count(text, "(Cl)"), Count(reference, "(Cl)"));
  EXPECT_EQ(Count(text, "(Na)"), Count(reference, "(Na)"));
  EXPECT_EQ(Count(text, " Tj"), Count(reference, " Tj"));
}

// Failures write nothing under the chosen name: a picture that overflows
// even the largest buffer, and a folder that cannot be written. An earlier
// file of that name stays as it was and no temporary file remains.
TEST_F(VectorExport, FailuresLeaveNoFileBehind) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const int stacks = scene->style_.cylinderStacks_;

  const fs::path file = dir / "picture.eps";
  { std::ofstream(file) << "earlier picture"; }
  FeedbackBufferSizes small;
  small.initial = 16;
  small.largest = 1024;  // 64, 256 and 1024 floats: far too small
  EXPECT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), 0, small),
            GL2PS_OVERFLOW);
  EXPECT_NE(LastMessage().Find("too many"), wxNOT_FOUND) << LastMessage();
  EXPECT_NE(LastMessage().Find("picture.eps"), wxNOT_FOUND) << LastMessage();
  EXPECT_EQ(ReadAll(file), "earlier picture");
  EXPECT_TRUE(Others(dir, "picture.eps").empty());
  EXPECT_EQ(canvas->vectorOutput_, 0);
  EXPECT_EQ(scene->style_.cylinderStacks_, stacks);

  // The size is a 32-bit count: growing stops before it could overflow.
  FeedbackBufferSizes huge;
  huge.initial = 1 << 29;
  huge.largest = 0x7fffffff;
  EXPECT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), 0, huge),
            GL2PS_OVERFLOW);
  EXPECT_EQ(ReadAll(file), "earlier picture");

  const fs::path missing = dir / "no such folder" / "picture.svg";
  EXPECT_EQ(ExportVectorImage(*canvas, *scene, wxString(missing.string()), 3),
            kVectorFileNotWritable);
  EXPECT_EQ(LastMessage(), "Unable to open file " + missing.string() +
                               " for writing\nNo such file or directory.");
}

// Becomes another user than root for as long as it lives when the test
// runs as root, who may write any file: then a read-only file is one that
// may not be written. Root again afterwards (the saved ids stay root's).
class NotRoot {
 public:
  NotRoot() {
    if (geteuid() != 0) return;
    changed_ = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
  }
  ~NotRoot() {
    if (changed_) {
      setresuid(0, 0, 0);
      setresgid(0, 0, 0);
    }
  }
  bool ok() const { return changed_ || geteuid() != 0; }

 private:
  bool changed_ = false;
};

// Every vector type is written whole or not at all, through the same
// atomic write as every other file: a full disk and the file-size limit
// fail once the page has been drawn, with the system's reason and without
// a word of success, and an earlier file of that name stays as it was. A
// file written through a link to it stays linked and keeps its
// permissions; one that may not be written is not replaced, although its
// folder would allow it.
TEST_F(VectorExport, EveryTypeIsWrittenWholeOrNotAtAll) {
  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  const fs::path full = dir / "full";
  ASSERT_TRUE(MakeFullDisk(full.string()));
  auto exportTo = [&](const fs::path &path, int type) {
    return ExportVectorImage(*canvas, *scene, wxString(path.string()), type);
  };
  auto notWritable = [](const fs::path &path, const std::string &reason) {
    return "Unable to open file " + path.string() + " for writing\n" + reason + ".";
  };
  // The file opens (the device, the file under the limit): its writing fails.
  auto writeFailed = [](const fs::path &path, const std::string &reason) {
    return "Failed to write " + path.string() + "\n" + reason + ".";
  };
  for (int type = 0; type < kVectorImageTypeCount; type++) {
    const std::string ext = std::string(".") + kVectorImageTypes[type].extension;
    SCOPED_TRACE(ext);
    const fs::path toFull = dir / ("full" + ext);
    fs::create_symlink(full, toFull);
    EXPECT_EQ(exportTo(toFull, type), kVectorFileNotWritable);
    EXPECT_EQ(LastMessage(), writeFailed(toFull, "No space left on device"));

    const fs::path earlier = dir / ("earlier" + ext);
    { std::ofstream(earlier) << "earlier picture"; }
    int state = 0;
    {
      FileSizeLimit limit(1024);  // far below any page of the view
      ASSERT_TRUE(limit.ok());
      state = exportTo(earlier, type);
    }
    EXPECT_EQ(state, kVectorFileNotWritable);
    EXPECT_EQ(LastMessage(), writeFailed(earlier, "File too large"));
    EXPECT_EQ(ReadAll(earlier), "earlier picture");

    const fs::path link = dir / ("link" + ext);
    fs::create_symlink(earlier.filename(), link);
    fs::permissions(earlier, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(exportTo(link, type), GL2PS_SUCCESS);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_GT(ReadAll(earlier).size(), 1024u);
    EXPECT_EQ(fs::status(earlier).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const fs::path &f : {toFull, earlier, link}) fs::remove(f);
  }
  // The folder may be written by anybody, the file by nobody.
  const fs::path kept = dir / "kept.svg";
  { std::ofstream(kept) << "earlier picture"; }
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir, fs::perms::all);
  int state = 0;
  {
    NotRoot user;
    ASSERT_TRUE(user.ok());
    state = exportTo(kept, 3);
  }
  EXPECT_EQ(state, kVectorFileNotWritable);
  EXPECT_EQ(LastMessage(), notWritable(kept, "Permission denied"));
  EXPECT_EQ(ReadAll(kept), "earlier picture");
  EXPECT_EQ(Others(dir, "kept.svg"), std::vector<std::string>{"full"});
}

// The finished page reaches the file in two steps: its whole blocks of the
// stream's buffer (one block of the file system, as the C library sizes
// it) are written straight through, the rest stays in the buffer until the
// atomic write's final flush. A size limit at the end of those blocks lets
// every write but that flush through: the picture must still fail with the
// system's reason, no temporary file may stay, and an earlier file of that
// name keeps its content.
TEST_F(VectorExport, AFailedFinalFlushReplacesNothing) {
  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  for (int type = 0; type < kVectorImageTypeCount; type++) {
    const std::string name = std::string("picture.") + kVectorImageTypes[type].extension;
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(path.string()), type), GL2PS_SUCCESS);
    const size_t size = ReadAll(path).size();
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const size_t block = st.st_blksize > 0 ? static_cast<size_t>(st.st_blksize) : BUFSIZ;
    const size_t blocks = size / block * block;
    // A page of whole blocks leaves nothing for the final flush.
    if (blocks == size) continue;

    { std::ofstream(path) << "earlier picture"; }
    int state = 0;
    {
      FileSizeLimit limit(blocks);
      ASSERT_TRUE(limit.ok());
      state = ExportVectorImage(*canvas, *scene, wxString(path.string()), type);
    }
    EXPECT_EQ(state, kVectorFileNotWritable);
    EXPECT_EQ(LastMessage().ToStdString(),
              "Failed to write " + path.string() + "\nFile too large.");
    EXPECT_TRUE(ReadAll(path) == "earlier picture") << "the earlier file was replaced";
    EXPECT_EQ(Others(dir, name), std::vector<std::string>{});
    fs::remove(path);
  }
}

// A garnet in the polyhedral model: the view fills the octahedra and
// tetrahedra with translucent faces. The vector files fill them too, with
// the faces' opacity where the format has one (SVG, PDF); the axis letters
// and labels keep the colour the view gives its text, not the colour of
// whatever was drawn before them. The work is reported as it goes on.
TEST_F(VectorExport, TranslucentPolyhedraAndTextColoursAsOnScreen) {
  Scene *scene = OpenGarnet();
  ASSERT_NE(scene, nullptr);
  Crystal &phase = *scene->phases_[0];
  for (unsigned long s = 0; s < phase.sites_.size(); s++)
    phase.sites_[s]->flags_ |= XSite::LABEL_SHOWN;
  scene->style_.modelKind_ = 2;
  scene->style_.flags_ |= XStyle::LightingOff;  // faces in their own colour
  scene->view_.RotateX(0.3);
  scene->view_.RotateY(0.2);
  Redraw(*scene);
  ASSERT_FALSE(scene->polyhedra_.empty());
  SaveScreenshot(frame, "VectorExport_garnet_polyhedra_view");
  // The colours of the translucent faces the view fills.
  std::vector<std::string> faces;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const unsigned char *c = phase.sites_[s]->polyColour_;
    if (c[3] == 0 || c[3] == 255) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c[0], c[1], c[2]);
    faces.push_back(hex);
  }
  ASSERT_FALSE(faces.empty()) << "no translucent polyhedra in the default style";
  const unsigned char *ink = canvas->font_.colour_;
  char inkHex[8];
  std::snprintf(inkHex, sizeof inkHex, "#%02x%02x%02x", ink[0], ink[1], ink[2]);

  std::vector<wxString> progress;
  const fs::path svg = dir / "garnet.svg";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3, FeedbackBufferSizes(),
                              [&](const wxString &text) { progress.push_back(text); }),
            GL2PS_SUCCESS);
  Keep(svg);
  const std::string text = ReadAll(svg);
  // Filled faces in a polyhedron colour, with an opacity below 1.
  static const std::regex filled(R"re(<polygon fill="(#[0-9a-f]{6})" fill-opacity="([0-9.]+)")re");
  size_t translucent = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), filled), end; it != end; ++it)
    if (std::find(faces.begin(), faces.end(), (*it)[1].str()) != faces.end() &&
        std::stod((*it)[2].str()) < 1.0)
      translucent++;
  // Every face: the view shows the back faces through the front ones.
  size_t polyFaces = 0;
  for (unsigned long k = 0; k < scene->polyhedra_.size(); k++)
    if (scene->polyhedra_[k]->flags_ & Polyhedron::SHOWN) polyFaces += scene->polyhedra_[k]->faces_.size();
  EXPECT_GT(translucent, 20u);
  EXPECT_GE(translucent * 10, polyFaces * 9) << polyFaces << " faces";
  // Every text in the colour of the view's text.
  static const std::regex texts(R"re(<text fill="(#[0-9a-f]{6})")re");
  size_t written = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), texts), end; it != end; ++it, ++written)
    EXPECT_EQ((*it)[1].str(), inkHex);
  EXPECT_GE(written, 3u + phase.sites_.size());
  // What the export did, in order, and the status line cleared after it.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_NE(progress.front().Find("drawing"), wxNOT_FOUND) << progress.front();
  EXPECT_NE(progress[progress.size() - 2].Find("sorting"), wxNOT_FOUND);
  EXPECT_TRUE(progress.back().empty());

  // PDF keeps the opacity in its graphics states.
  const fs::path pdf = dir / "garnet.pdf";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(pdf.string()), 1), GL2PS_SUCCESS);
  Keep(pdf);
  EXPECT_NE(ReadAll(pdf).find("/ca "), std::string::npos);

  // EPS has no opacity: the faces are painted opaque in the colours the
  // screen shows, their own over the background where nothing else lies
  // behind them, and the atoms behind them stay in the picture.
  const fs::path eps = dir / "garnet.eps";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(eps.string()), 0), GL2PS_SUCCESS);
  Keep(eps);
  const std::string painted = ReadAll(eps);
  const unsigned char *bg = scene->style_.background_;
  size_t blended = 0;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const unsigned char *c = phase.sites_[s]->polyColour_;
    if (c[3] == 0 || c[3] == 255) continue;
    const double a = c[3] / 255.0;
    unsigned char over[3];
    for (int k = 0; k < 3; k++)
      over[k] = static_cast<unsigned char>(std::lround(a * c[k] + (1 - a) * bg[k]));
    blended += HoldsColour(painted, over, false);
  }
  EXPECT_GT(blended, 0u);
  for (unsigned long s = 0; s < phase.sites_.size(); s++)
    EXPECT_TRUE(HoldsColour(painted, phase.sites_[s]->colour_, false)) << "site " << s;
  // The faces are cut along what lies behind them, but what a face painted
  // later covers wholly (the far faces' pieces, the atom inside) is left
  // out: the EPS holds some three triangles for each face of the SVG, not
  // four and a half.
  std::istringstream lines(painted);
  size_t triangles = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 3 && (line.compare(line.size() - 2, 2, " T") == 0 ||
                            line.compare(line.size() - 3, 3, " ST") == 0))
      triangles++;
  EXPECT_LT(triangles * 2, Count(text, "<polygon") * 7) << triangles << " triangles";
}

// The view blends every line it draws on its own: an edge of a polyhedron,
// which the two faces meeting there both draw, comes out darker than a line
// drawn once, and so does the joint of two lines. The SVG file writes each
// line as an element of its own (a polyline through both would be painted
// once where its segments overlap): the edges drawn twice are there twice.
TEST_F(VectorExport, EachLineIsWrittenOnItsOwnAsTheViewBlendsIt) {
  Scene *scene = OpenGarnet();
  ASSERT_NE(scene, nullptr);
  scene->style_.modelKind_ = 2;
  Redraw(*scene);
  ASSERT_FALSE(scene->polyhedra_.empty());
  const fs::path svg = dir / "edges.svg";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3), GL2PS_SUCCESS);
  Keep(svg);
  const std::string text = ReadAll(svg);
  static const std::regex line(R"re(<polyline [^>]*points="([^"]*)")re");
  std::vector<std::pair<std::string, std::string>> segments;
  size_t joined = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    std::istringstream in((*it)[1].str());
    std::vector<std::string> corners;
    for (std::string c; in >> c;) corners.push_back(c);
    if (corners.size() != 2) {
      joined++;
      continue;
    }
    segments.emplace_back(corners[0], corners[1]);
  }
  EXPECT_EQ(joined, 0u);
  // Edges written twice, once each way.
  std::sort(segments.begin(), segments.end());
  size_t twice = 0;
  for (const auto &sgm : segments)
    if (sgm.first < sgm.second &&
        std::binary_search(segments.begin(), segments.end(), std::make_pair(sgm.second, sgm.first)))
      twice++;
  EXPECT_GT(twice, 50u) << segments.size() << " lines";
}

// Rock salt in its default view: only what the view shows is written, each
// ball divided for its size, so the SVG file stays small (every hidden
// triangle of every ball made it 6.5 MB), and the faces of the balls the
// view hides behind others are not in it.
TEST_F(VectorExport, DefaultViewWritesWhatCanBeSeenOnly) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const fs::path svg = dir / "default.svg";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3), GL2PS_SUCCESS);
  Keep(svg);
  const std::string text = ReadAll(svg);
  EXPECT_LT(text.size(), 1000000u);
  const size_t faces = Count(text, "<polygon");
  EXPECT_GT(faces, 57u * 10);
  // Of the balls' faces only those in view: the balls behind others, and
  // the parts of balls that bonds and nearer balls cover, are left out
  // (writing them all gives some 120 faces a ball in this window).
  EXPECT_LT(faces, 57u * 80);
}

// The batch's balls or bonds as a vector picture draws them
// (CompileBatchForPicture), captured under a parallel projection of the
// model's box straight onto the window, with every vertex turned back into
// model coordinates.
std::vector<std::array<double, 3>> CaptureBatchShapes(Scene &scene, nxGLCanvas &canvas,
                                                      bool bonds) {
  std::vector<std::array<double, 3>> places;
  const std::vector<ShapeBatch::Ball> &balls = canvas.batch_.Balls();
  if (balls.empty()) return places;
  float lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    lo[k] = hi[k] = balls[0].p[k];
    for (const auto &b : balls) {
      lo[k] = std::min(lo[k], b.p[k] - 2 * b.r);
      hi[k] = std::max(hi[k], b.p[k] + 2 * b.r);
    }
  }
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(lo[0], hi[0], lo[1], hi[1], -hi[2], -lo[2]);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  CompileBatchForPicture(scene, canvas);
  const std::vector<unsigned> &pieces = bonds ? canvas.bondPieces_ : canvas.atomPieces_;
  const size_t from = bonds ? canvas.bondBatchPiece_ : canvas.atomBatchPiece_;
  // A triangle inside the box, with corners at `in` and `out`, comes
  // first, to read the window's places back by.
  float in[3], out[3];
  for (int k = 0; k < 3; k++) {
    in[k] = lo[k] + 0.25f * (hi[k] - lo[k]);
    out[k] = hi[k] - 0.25f * (hi[k] - lo[k]);
  }
  CapturedPicture picture;
  const bool captured = CapturePicture(
      [&] {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_CULL_FACE);
        glBegin(GL_TRIANGLES);
        glVertex3fv(in);
        glVertex3fv(out);
        glVertex3f(in[0], out[1], in[2]);
        glEnd();
        glPopAttrib();
        for (size_t k = from; k < pieces.size(); k++) glCallList(pieces[k]);
      },
      1 << 22, picture);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  SetDisplayList(scene, canvas);
  if (!captured || picture.vertices.size() < 3) return places;
  const PictureVertex &a = picture.vertices[0], &b = picture.vertices[1];
  const double ends[2][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}};
  for (size_t k = 3; k < picture.vertices.size(); k++) {
    const PictureVertex &v = picture.vertices[k];
    const double at[3] = {v.x, v.y, v.z};
    std::array<double, 3> p;
    for (int c = 0; c < 3; c++)
      p[c] = in[c] + (at[c] - ends[0][c]) / (ends[1][c] - ends[0][c]) * (out[c] - in[c]);
    places.push_back(p);
  }
  return places;
}

double Distance(const std::array<double, 3> &p, const float *c) {
  return std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
                   (p[2] - c[2]) * (p[2] - c[2]));
}

// The bonds a vector picture draws start and end at the surfaces of their
// balls: the parts inside a ball cannot be seen, and a bond face that runs
// from the ball's centre to beyond its rim lies behind the front of the
// ball at one end and in front of the ball's rim at the other, so that no
// order of painting is right (the file showed dark marks of bond ends at
// the middle of the balls). Every vertex the bond lists hand to OpenGL
// lies outside every ball, up to the division of the ball's round.
TEST_F(VectorExport, BondsOfThePictureStopAtTheirBalls) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  canvas->MakeContextCurrent();
  const std::vector<ShapeBatch::Ball> balls = canvas->batch_.Balls();
  ASSERT_FALSE(balls.empty());
  ASSERT_FALSE(canvas->batch_.Bonds().empty());
  ASSERT_LT(canvas->bondBatchPiece_, canvas->bondPieces_.size());
  const auto places = CaptureBatchShapes(*scene, *canvas, true);
  ASSERT_GT(places.size(), 300u);
  double nearest = 1e30;
  for (const auto &p : places)
    for (const auto &b : balls) nearest = std::min(nearest, Distance(p, b.p) / b.r);
  // The balls' divisions lie within a few hundredths of their radii.
  EXPECT_GT(nearest, 0.7) << "a bond vertex lies inside a ball";
}

// Lines keep the width the view draws them with (feedback mode records
// none): the cell edges, drawn three pixels wide here, are three pixels
// wide in the SVG and in the EPS file, not one.
TEST_F(VectorExport, LinesKeepTheirWidths) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  scene->style_.cellLineWidth_ = 3.0f;
  canvas->MakeContextCurrent();
  scene->Build(canvas, 2);
  canvas->Refresh();
  canvas->Update();
  Pump(50);
  const float wide = 3.0f * static_cast<float>(std::max(1, canvas->LineWidthFactor()));
  for (int type : {3, 0}) {
    const std::string ext = kVectorImageTypes[type].extension;
    SCOPED_TRACE(ext);
    const fs::path file = dir / ("widths." + ext);
    ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), type), GL2PS_SUCCESS)
        << LastMessage();
    Keep(file);
    const std::string text = ReadAll(file);
    // The widths the file sets for its lines.
    std::vector<float> widths;
    const std::string key = ext == "svg" ? "stroke-width=\"" : " W\n";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      if (ext == "svg") {
        widths.push_back(std::strtof(text.c_str() + at + key.size(), nullptr));
      } else {
        size_t start = text.find_last_of("\n ", at - 1);
        widths.push_back(std::strtof(text.c_str() + start + 1, nullptr));
      }
    }
    ASSERT_FALSE(widths.empty());
    EXPECT_NEAR(*std::max_element(widths.begin(), widths.end()), wide, 1e-3f);
  }
}

// Every cell edge the view shows is in the file. In rock salt's default
// view the cell edges run along the axes of thin bonds: the view's polygon
// offset puts the bonds' faces behind the edges, and a smoothed edge shows
// in the pixels beside a bond's front faces. Each dark pixel of the view's
// picture (the cell is black; the axis labels aside) lies on a line of the
// SVG file.
TEST_F(VectorExport, CellEdgesTheViewShowsAreInTheFile) {
  // The window of the export figures (a view of 711 x 512 pixels).
  frame->SetSize(1000, 800);
  Pump(50);
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const int w = canvas->width_, h = canvas->height_;
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  canvas->MakeContextCurrent();
  ASSERT_TRUE(Render3DOffscreen(canvas, scene, rgb.data(), 1));
  const fs::path svg = dir / "edges.svg";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3), GL2PS_SUCCESS);
  Keep(svg);
  const std::string text = ReadAll(svg);
  // The lines' end points and the texts' places, in pixels from the top left.
  std::vector<std::array<double, 4>> lines;
  static const std::regex line(R"re(<polyline[^>]*points="([-\d.]+),([-\d.]+) ([-\d.]+),([-\d.]+)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4])});
  std::vector<std::pair<double, double>> texts;
  static const std::regex place(R"re(<text[^>]* x="([-\d.]+)" y="([-\d.]+)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), place), end; it != end; ++it)
    texts.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  auto distance = [](const std::array<double, 4> &l, double x, double y) {
    const double dx = l[2] - l[0], dy = l[3] - l[1], length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - l[0]) * dx + (y - l[1]) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(l[0] + t * dx - x, l[1] + t * dy - y);
  };
  int dark = 0, missing = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned char *p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
      if (p[0] > 80 || p[1] > 80 || p[2] > 80) continue;
      const double cx = x + 0.5, cy = y + 0.5;
      bool nearText = false;
      for (const auto &t : texts) nearText = nearText || std::hypot(t.first - cx, t.second - cy) < 24;
      if (nearText) continue;
      dark++;
      bool onLine = false;
      for (const auto &l : lines) onLine = onLine || distance(l, cx, cy) < 1.5;
      if (!onLine) missing++;
    }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(missing, 0) << "of " << dark << " dark pixels of the view, " << lines.size()
                        << " lines in the file";
}

// The view draws its smoothed cell edges twice, the second time over the
// atoms they run in front of, and blends both: a cell edge comes out darker
// than a line drawn once (two half-dark pixels for an edge between two
// rows, three quarters dark each). The vector picture captures both
// drawings, so each cell edge seen is in the SVG file twice.
TEST_F(VectorExport, CellEdgesAreWrittenTwiceAsTheViewDrawsThem) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const fs::path svg = dir / "cell.svg";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3), GL2PS_SUCCESS);
  Keep(svg);
  const std::string text = ReadAll(svg);
  char cell[8];
  const unsigned char *c = scene->style_.cellColour_;
  std::snprintf(cell, sizeof cell, "#%02x%02x%02x", c[0], c[1], c[2]);
  static const std::regex line(R"re(<polyline [^>]*stroke="(#[0-9a-f]{6})"[^>]*points="([^"]*)")re");
  std::map<std::string, int> times;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    if ((*it)[1].str() == cell) times[(*it)[2].str()]++;
  ASSERT_GE(times.size(), 4u);
  for (const auto &t : times) EXPECT_EQ(t.second, 2) << t.first;
}

// EPS colours are written to a thousandth (8-bit channels need no more),
// not with six digits each: on a picture of many small faces the colours
// are a good part of the file.
TEST_F(VectorExport, PostScriptColoursInThreeDecimals) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const fs::path file = dir / "colours.eps";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), 0), GL2PS_SUCCESS)
      << LastMessage();
  std::istringstream in(ReadAll(file));
  size_t colours = 0, longest = 0;
  for (std::string line; std::getline(in, line);) {
    // Colour settings, flat faces' and smooth faces' (x y r g b per vertex).
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    std::vector<std::string> rgb;
    if (w.size() == 4 && w[3] == "C") rgb.assign(w.begin(), w.begin() + 3);
    if (w.size() == 16 && w[15] == "ST")
      for (int v = 0; v < 3; v++) rgb.insert(rgb.end(), w.begin() + 5 * v + 2, w.begin() + 5 * v + 5);
    for (const std::string &x : rgb) {
      const size_t dot = x.find('.');
      longest = std::max(longest, dot == std::string::npos ? 0 : x.size() - dot - 1);
      colours++;
    }
  }
  EXPECT_GT(colours, 100u);
  EXPECT_LE(longest, 3u);
}

// The default progress report writes into the status line of the view's
// frame.
TEST_F(VectorExport, ProgressGoesToTheStatusLine) {
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  StatusBarProgress(canvas)("Vector image: drawing");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Vector image: drawing");
  StatusBarProgress(canvas)(wxEmptyString);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "");
}

// Ellipsoids are drawn from display lists that Mesa's feedback mode must
// not trip over; the picture with them exports like any other.
TEST_F(VectorExport, EllipsoidsExportWithoutCrashing) {
  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  Crystal &phase = *scene->phases_[0];
  phase.anisoPresent_ = 1;
  phase.anisoKind_ = 0;
  const float u[6] = {0.01f, 0.03f, 0.015f, 0.002f, 0.0f, 0.004f};
  for (unsigned long s = 0; s < phase.sites_.size(); s++)
    std::copy(u, u + 6, phase.sites_[s]->aniso_);
  scene->style_.flags_ |= XStyle::ShowEllipsoids;
  scene->style_.principalEllipses_ = 1;
  scene->view_.RotateX(0.5);
  scene->view_.RotateY(0.4);
  canvas->MakeContextCurrent();
  scene->Build(canvas, 2);
  canvas->SetupView();
  for (int type : {0, 3}) {
    const fs::path file = dir / (std::string("ellipsoids.") + kVectorImageTypes[type].extension);
    ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), type), GL2PS_SUCCESS);
    Keep(file);
    EXPECT_GT(fs::file_size(file), 1000u);
  }
  // The view draws as before afterwards.
  canvas->Refresh();
  canvas->Update();
  Pump(100);
  SaveScreenshot(frame, "VectorExport_ellipsoids_view");
}

// The menu command does nothing without a document, not even show its
// dialog; a cancelled dialog writes nothing and keeps the remembered type.
// Once a path is chosen the type's extension is added to a bare name, the
// choice is remembered and success is announced.
TEST_F(VectorExport, MenuCommandWritesTheChosenTypeAndRemembersIt) {
  wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_VECTOR);
  event.SetEventObject(frame);
  wxTEST_DIALOG(frame->ProcessWindowEvent(event), NoFileDialog().Optional());

  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  defParam.vectorType_ = 3;
  wxTEST_DIALOG(frame->ProcessWindowEvent(event),
                wxExpectModal<wxFileDialog>(wxString((dir / "other").string()), wxID_CANCEL));
  EXPECT_EQ(defParam.vectorType_, 3);
  EXPECT_TRUE(Others(dir, "").empty());

  int state = -1;
  wxTEST_DIALOG(state = ExportChosenVectorImage(frame, *canvas, wxString((dir / "view").string()), 1),
                wxExpectModal<wxMessageDialog>(wxID_OK).Describe("success message"));
  EXPECT_EQ(state, GL2PS_SUCCESS);
  EXPECT_EQ(defParam.vectorType_, 1);
  EXPECT_EQ(Others(dir, ""), std::vector<std::string>{"view.pdf"});
  EXPECT_EQ(ReadAll(dir / "view.pdf").rfind("%PDF", 0), 0u);
  // A name that ends with the type's extension in other letters stays.
  wxTEST_DIALOG(state = ExportChosenVectorImage(frame, *canvas, wxString((dir / "v.SVG").string()), 3),
                wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_TRUE(fs::exists(dir / "v.SVG"));
  EXPECT_EQ(defParam.vectorType_, 3);
}

// The proposed name has the extension of the type the dialog preselects
// (the one chosen last), not that of the first type of the list.
TEST_F(VectorExport, TheProposedNameFollowsThePreselectedType) {
  ASSERT_NE(OpenRockSalt(false, false), nullptr);
  for (int type : {1, 3, 0}) {
    defParam.vectorType_ = type;
    std::string name;
    int filter = -1;
    wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_VECTOR);
    event.SetEventObject(frame);
    wxTEST_DIALOG(frame->ProcessWindowEvent(event), ReadProposedName(&name, &filter));
    EXPECT_EQ(name, std::string("NaCl.") + kVectorImageTypes[type].extension);
    EXPECT_EQ(filter, type);
  }
}

// A name typed with an extension of the list is written in that type under
// that name whichever filter was selected, and the message names the file.
TEST_F(VectorExport, TheTypedExtensionDecidesTheTypeWritten) {
  Scene *scene = OpenRockSalt(true, false);
  ASSERT_NE(scene, nullptr);
  const struct {
    const char *typed;
    int filter;
    const char *written;
    int type;
    const char *magic;
  } cases[] = {
      {"g.pdf", 3, "g.pdf", 1, "%PDF"},
      {"h.svg", 0, "h.svg", 3, "<?xml"},
      {"k.EPS", 1, "k.EPS", 0, "%!PS-Adobe-3.0 EPSF"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    int state = -1;
    ShownMessage saved;
    wxTEST_DIALOG(state = ExportChosenVectorImage(frame, *canvas,
                                                  wxString((dir / c.typed).string()), c.filter),
                  RecordMessageBox(&saved));
    EXPECT_EQ(state, GL2PS_SUCCESS);
    EXPECT_EQ(ReadAll(dir / c.written).rfind(c.magic, 0), 0u);
    EXPECT_EQ(defParam.vectorType_, c.type);
    EXPECT_NE(saved.message.find((dir / c.written).string()), std::string::npos)
        << saved.message;
  }
  std::vector<std::string> files = Others(dir, "");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"g.pdf", "h.svg", "k.EPS"}));
}

// The name proposed before an export's file dialog, and the extension of
// the chosen type added to the typed name.
TEST(ExportNames, DefaultNameAndFolderFromTheScene) {
  const struct {
    const char *fileName, *filePath, *name, *folder;
  } cases[] = {
      {"NaCl.cif", "/data/salts/NaCl.cif", "NaCl", "/data/salts"},
      {"a.b.norix", "/x/a.b.norix", "a.b", "/x"},
      {"noextension", "", "noextension", ""},
      {".hidden", "/h/.hidden", ".hidden", "/h"},
      {"50%.cif", "/p/50%.cif", "", "/p"},
      {"a|b.cif", "", "", ""},
      {"what?.cif", "", "", ""},
      {"tab\there.cif", "", "", ""},
      {"q\"uote.cif", "", "", ""},
      {"<x>.cif", "", "", ""},
      {"back\\slash.cif", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fileName);
    Scene scene(0);
    scene.fileName_ = c.fileName;
    scene.filePath_ = c.filePath;
    wxString name = "stale", folder = "stale";
    ExportDefaultName(&scene, name, folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(folder, c.folder);
  }
  wxString name = "stale", folder = "stale";
  ExportDefaultName(nullptr, name, folder);
  EXPECT_EQ(name, "");
  EXPECT_EQ(folder, "");
}

// The typed name's extension picks the type among the list's; a folder's
// "." does not count.
TEST(ExportNames, TheTypedExtensionPicksTheType) {
  const std::vector<wxString> list = {"bmp", "png", "tif"};
  const struct {
    const char *typed;
    int chosen, type;
    const char *path;
  } cases[] = {
      {"x.png", 0, 1, "x.png"},     {"x.PNG", 2, 1, "x.PNG"},   {"x", 2, 2, "x.tif"},
      {"x.jpeg", 0, 0, "x.jpeg.bmp"}, {"/a.png/x", 0, 0, "/a.png/x.bmp"},
      {"x.bmp", 1, 0, "x.bmp"},     {".png", 0, 0, ".png.bmp"},
      // ".tiff" is a TIFF name and keeps its spelling.
      {"x.tiff", 0, 2, "x.tiff"},   {"/a.tiff/x", 1, 1, "/a.tiff/x.png"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    wxString path = c.typed;
    EXPECT_EQ(TypedExportType(path, list, c.chosen), c.type);
    EXPECT_EQ(path, c.path);
  }
  // The 2D window offers the first three vector types only: an ".svg" name
  // there is not one of them.
  wxString path = "map.svg";
  EXPECT_EQ(TypedVectorType(path, 1, 3), 1);
  EXPECT_EQ(path, "map.svg.pdf");
  path = "map.svg";
  EXPECT_EQ(TypedVectorType(path, 1, 4), 3);
  EXPECT_EQ(path, "map.svg");
}

TEST(ExportNames, TypeExtensionIsAddedUnlessAlreadyThere) {
  const struct {
    const char *typed, *ext, *path;
  } cases[] = {
      {"picture.PNG", "png", "picture.PNG"},
      {"picture.jpeg", "jpg", "picture.jpeg"},
      {"picture.jpeg", "png", "picture.jpeg.png"},
      {"image.Tiff", "tif", "image.Tiff"},
      {"image.tiff", "ti", "image.tiff.ti"},
      {"image", "tif", "image.tif"},
      {"image.TIF", "tif", "image.TIF"},
      {"/some.dir/view", "pdf", "/some.dir/view.pdf"},
      {"view.", "svg", "view..svg"},
      {"eps", "eps", "eps"},
  };
  for (const auto &c : cases) EXPECT_EQ(WithExportExtension(c.typed, c.ext), c.path) << c.typed;
}

// The part of a bond between its balls: from the first ball's inner surface
// to the second's, along a bond whose side lies `radius` from its axis.
TEST(VectorShapes, VisibleSpanOfABondBetweenItsBalls) {
  struct Case {
    double start, end, radius, unit, parts;
    bool seen;
    double from, to;
  } cases[] = {
      // Two balls of radius 0.5 at the ends of a bond of 2 (two halves of 1).
      {0.5, 0.5, 0.3, 1.0, 2.0, true, 0.4, 1.6},
      // No ball at the far end: the bond runs to its end.
      {0.5, 0.0, 0.3, 1.0, 2.0, true, 0.4, 2.0},
      // A ball thinner than the bond hides none of it.
      {0.2, 0.5, 0.3, 1.0, 1.0, true, 0.0, 0.6},
      // Lengths in units of the first part: half as long a unit, twice the count.
      {0.5, 0.5, 0.3, 0.5, 4.0, true, 0.8, 3.2},
      // Balls that overlap hide the whole bond.
      {1.0, 1.0, 0.1, 1.0, 1.5, false, 0, 0},
  };
  for (const Case &c : cases) {
    double from = -1, to = -1;
    EXPECT_EQ(VisibleSpan(c.start, c.end, c.radius, c.unit, c.parts, from, to), c.seen)
        << c.start << " " << c.end;
    if (!c.seen) continue;
    EXPECT_NEAR(from, c.from, 1e-9);
    EXPECT_NEAR(to, c.to, 1e-9);
  }
}

// An outline (a ball's rim, a bond) lies within a twentieth of a pixel of
// the round: the chord's sagitta r (1 - cos(pi / sides)), unless the style
// divides more coarsely; never more coarsely than the rings inside a ball.
TEST(VectorShapes, OutlinesLieWithinATwentiethOfAPixelOfTheRound) {
  for (double r : {0.5, 1.0, 3.0, 4.0, 8.0, 15.0, 40.0, 120.0}) {
    const int sides = PictureOutlineSides(r, 1000);
    EXPECT_LE(r * (1 - std::cos(M_PI / sides)), 0.05) << r;
    EXPECT_GE(sides, PictureSides(r, 1000)) << r;
    EXPECT_LE(PictureOutlineSides(r, 12), 12) << r;
  }
  // Finer than the rings inside a ball of some size, where the rim's pixels
  // would otherwise differ from the screen's.
  EXPECT_GT(PictureOutlineSides(15.0, 1000), PictureSides(15.0, 1000));
}

// PostScript and PDF renderers paint every pixel a face touches where they
// do not anti-alias: those formats move outlines half a pixel in, SVG (whose
// faces are painted by pixel centres) does not. PDF faces are meshes that
// pdftoppm paints so even when it anti-aliases: their outlines move half a
// pixel along each axis; Ghostscript anti-aliases PostScript by default, an
// edge it smooths lies best half a pixel in whatever its direction.
TEST(VectorImageTypes, OutlinesInsetWhereRenderersPaintTouchedPixels) {
  for (const VectorImageType &type : kVectorImageTypes) {
    SCOPED_TRACE(type.extension);
    EXPECT_FLOAT_EQ(type.outlineInset, type.format == GL2PS_SVG ? 0.0f : 0.5f);
    EXPECT_EQ(type.insetAlongAxes, type.format == GL2PS_PDF);
  }
}

// What the window painted while the menu command ran, in order: "dialog
// gone" when a file dialog was destroyed, "view" for a paint of the 3D
// view, and the status text at each paint of the status bar.
class PaintLog : public wxEventFilter {
 public:
  PaintLog(wxStatusBar *bar, wxWindow *view) : bar_(bar), view_(view) {
    wxEvtHandler::AddFilter(this);
  }
  ~PaintLog() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent &event) override {
    wxObject *object = event.GetEventObject();
    if (event.GetEventType() == wxEVT_DESTROY && object && object == dialog)
      entries.push_back("dialog gone");
    else if (event.GetEventType() == wxEVT_PAINT && object == view_)
      entries.push_back("view");
    else if (event.GetEventType() == wxEVT_PAINT && object == bar_) {
      entries.push_back("bar: " + std::string(bar_->GetStatusText().utf8_str()));
      // The step before the last one has been painted by now.
      if (!shot_ && entries.back().find("step 4 of 4") != std::string::npos) {
        shot_ = true;
        SaveScreenshot(wxGetTopLevelParent(bar_), "VectorExport_status_bar_during_export");
      }
    }
    return Event_Skip;
  }
  std::vector<std::string> entries;
  // The file dialog, once shown (its class is gone by the time it is
  // destroyed).
  const wxObject *dialog = nullptr;

 private:
  wxStatusBar *bar_;
  wxWindow *view_;
  bool shot_ = false;
};

// Answers the file dialog with `path` and tells `log` which dialog it was.
class ChoosePathFor : public wxExpectModalBase<wxFileDialog, ChoosePathFor> {
 public:
  ChoosePathFor(PaintLog &log, const wxString &path) : log_(log), path_(path) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    log_.dialog = dialog;
    dialog->SetPath(path_);
    return wxID_OK;
  }

 private:
  PaintLog &log_;
  wxString path_;
};

// The export of a garnet of 2 x 2 x 2 cells holds the event loop for
// seconds. The file dialog is gone and the view painted again before the
// work starts, and the status bar is painted with each step of the work in
// turn while it runs (the toolkit paints only from its event loop), then
// painted empty again.
TEST_F(VectorExport, MenuCommandPaintsTheWindowAndEachStepInTheStatusBar) {
  Scene *scene = OpenGarnet();
  ASSERT_NE(scene, nullptr);
  float *range = scene->phases_[0]->range_;
  for (int k = 0; k < 3; k++) range[2 * k] = 0.0f, range[2 * k + 1] = 2.0f;
  Redraw(*scene);
  wxStatusBar *bar = frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  const fs::path file = dir / "garnet.eps";
  defParam.vectorType_ = 0;
  wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_VECTOR);
  event.SetEventObject(frame);
  PaintLog log(bar, canvas);
  wxTEST_DIALOG(frame->ProcessWindowEvent(event),
                ChoosePathFor(log, wxString(file.string())),
                wxExpectModal<wxMessageDialog>(wxID_OK).Describe("success message"));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(ReadAll(file).rfind("%!PS-Adobe-3.0 EPSF", 0), 0u);
  SaveScreenshot(frame, "VectorExport_garnet_after_menu_command");

  std::string all;
  for (const std::string &e : log.entries) all += "\n  " + e;
  SCOPED_TRACE("painted:" + all);
  const auto gone = std::find(log.entries.begin(), log.entries.end(), "dialog gone");
  ASSERT_NE(gone, log.entries.end());
  // The steps, as painted.
  std::vector<int> steps;
  auto firstStep = log.entries.end(), lastStep = log.entries.end();
  for (auto e = log.entries.begin(); e != log.entries.end(); ++e) {
    int step = 0, of = 0;
    if (std::sscanf(e->c_str(), "bar: Vector image, step %d of %d", &step, &of) != 2) continue;
    if (firstStep == log.entries.end()) firstStep = e;
    lastStep = e;
    EXPECT_EQ(of, 4);
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_NE(firstStep, log.entries.end());
  EXPECT_LT(gone, firstStep);
  // The view painted after the dialog went, before the work began, and
  // drew nothing while the scene was set up for the file.
  EXPECT_NE(std::find(gone, firstStep, "view"), firstStep);
  EXPECT_EQ(std::find(firstStep, lastStep, "view"), lastStep);
  ASSERT_NE(std::next(lastStep), log.entries.end());
  EXPECT_EQ(*std::next(lastStep), "bar: ");
  // The last step's text does not stay.
  EXPECT_EQ(bar->GetStatusText(), "");
}

// The window resized while an export runs (its progress lets the window
// system's events in): the picture keeps the size the export began with,
// and the view takes the new size once the export is done.
TEST_F(VectorExport, ResizeDuringTheExportWaitsForItsEnd) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const int width = canvas->width_, height = canvas->height_;
  fs::create_directories(dir / "still");
  fs::create_directories(dir / "moved");
  const fs::path still = dir / "still" / "view.eps", file = dir / "moved" / "view.eps";
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(still.string()), 0), GL2PS_SUCCESS);
  bool resized = false;
  auto progress = [&](const wxString &) {
    if (resized) return;
    resized = true;
    frame->SetSize(wxSize(820, 640));
    Pump(100);
  };
  ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(file.string()), 0, FeedbackBufferSizes(),
                              progress),
            GL2PS_SUCCESS);
  ASSERT_TRUE(resized);
  const std::string text = ReadAll(file);
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  const size_t at = text.find("%%BoundingBox:");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
  EXPECT_EQ(x1 - x0, width);
  EXPECT_EQ(y1 - y0, height);
  // The same picture as without the resize, but for the comments (the
  // title names the file).
  auto drawing = [](const std::string &all) {
    std::istringstream in(all);
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("%%", 0) != 0) kept += line + "\n";
    return kept;
  };
  EXPECT_TRUE(drawing(text) == drawing(ReadAll(still)));
  PumpUntil([&] { return canvas->width_ != width; });
  const wxSize client = canvas->GetClientSize();
  EXPECT_EQ(canvas->width_, client.GetWidth());
  EXPECT_EQ(canvas->height_, client.GetHeight());
  GLint viewport[4] = {0, 0, 0, 0};
  ASSERT_TRUE(canvas->MakeContextCurrent());
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], client.GetWidth());
  EXPECT_EQ(viewport[3], client.GetHeight());
  SaveScreenshot(frame, "VectorExport_view_after_resize_during_export");
}

// Lines of the file: stroke colour and length, read from the SVG.
struct Stroke {
  int rgb[3];
  double length;
};
std::vector<Stroke> SvgStrokes(const std::string &text) {
  static const std::regex line(
      R"re(<polyline [^>]*stroke="#([0-9a-f]{6})"[^>]*points="([^"]*)")re");
  std::vector<Stroke> out;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    Stroke st{};
    const unsigned long c = std::stoul((*it)[1].str(), nullptr, 16);
    st.rgb[0] = static_cast<int>(c >> 16), st.rgb[1] = static_cast<int>((c >> 8) & 255),
    st.rgb[2] = static_cast<int>(c & 255);
    std::istringstream in((*it)[2].str());
    std::vector<double> xy;
    for (std::string corner; in >> corner;) {
      const size_t comma = corner.find(',');
      xy.push_back(std::stod(corner.substr(0, comma)));
      xy.push_back(std::stod(corner.substr(comma + 1)));
    }
    for (size_t k = 2; k + 1 < xy.size(); k += 2)
      st.length += std::hypot(xy[k] - xy[k - 2], xy[k + 1] - xy[k - 1]);
    out.push_back(st);
  }
  return out;
}

int ColourDistance(const int *a, const unsigned char *b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// A bond drawn as a line in its two atoms' colours (the wireframe model,
// and the two-coloured line style of the other models) is shaded on screen
// from one atom's colour to the other's. The vector picture draws it the
// same way, in pieces of one colour each: strokes near each atom's colour,
// over about equal lengths, as the view's pixels are. A line bond in one
// colour stays in that colour.
TEST_F(VectorExport, LineBondsAreShadedBetweenTheirAtomsColoursAsOnScreen) {
  Scene *scene = OpenRockSalt(false, false);
  ASSERT_NE(scene, nullptr);
  const unsigned char *na = scene->phases_[0]->sites_[0]->colour_;
  const unsigned char *cl = scene->phases_[0]->sites_[1]->colour_;
  const unsigned char bondColour[3] = {200, 120, 40};
  std::copy(bondColour, bondColour + 3, scene->style_.bondColour_);
  Crystal &phase = *scene->phases_[0];
  const struct {
    const char *name;
    int model, bondStyle;
    bool twoColours;
  } cases[] = {{"wireframe", 3, 2, true},
               {"two-coloured lines", 0, 3, true},
               {"lines in one colour", 0, 2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    scene->style_.modelKind_ = c.model;
    // The other models draw a bond as its specification says.
    for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++) {
      phase.bondSpecs_[k]->style_ = static_cast<unsigned char>(c.bondStyle);
      std::copy(bondColour, bondColour + 3, phase.bondSpecs_[k]->colour_);
    }
    Redraw(*scene);
    const std::vector<unsigned char> rgb = ReadViewPicture(canvas);
    SaveViewPicture(canvas, rgb, std::string("VectorExport_line_bonds_view_") + c.name);
    const fs::path svg = dir / (std::string(c.name) + ".svg");
    ASSERT_EQ(ExportVectorImage(*canvas, *scene, wxString(svg.string()), 3), GL2PS_SUCCESS);
    Keep(svg);
    double naLength = 0, clLength = 0, bondLength = 0;
    for (const Stroke &st : SvgStrokes(ReadAll(svg))) {
      const int toNa = ColourDistance(st.rgb, na), toCl = ColourDistance(st.rgb, cl);
      if (ColourDistance(st.rgb, bondColour) < 8) bondLength += st.length;
      if (std::min(toNa, toCl) > 100) continue;  // the cell's edges, the axes
      (toNa < toCl ? naLength : clLength) += st.length;
    }
    if (!c.twoColours) {
      EXPECT_GT(bondLength, 0.0);
      EXPECT_EQ(naLength + clLength, 0.0);
      continue;
    }
    ASSERT_GT(naLength, 0.0);
    ASSERT_GT(clLength, 0.0);
    // The view's pixels of the bonds, nearer the one colour or the other.
    long naPixels = 0, clPixels = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      const int px[3] = {rgb[i], rgb[i + 1], rgb[i + 2]};
      const int toNa = ColourDistance(px, na), toCl = ColourDistance(px, cl);
      if (std::min(toNa, toCl) > 100) continue;
      (toNa < toCl ? naPixels : clPixels)++;
    }
    ASSERT_GT(naPixels, 0);
    ASSERT_GT(clPixels, 0);
    const double file = clLength / naLength;
    const double view = static_cast<double>(clPixels) / static_cast<double>(naPixels);
    EXPECT_NEAR(file, view, 0.35 * view) << "file " << file << ", view " << view;
  }
}
