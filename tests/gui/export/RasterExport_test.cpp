// The raster image export of the 3D view: the default name and extension
// rules, the picture drawn off screen in tiles at scale 1 and 2 and written
// as PNG and in the program's own formats by the export the main window's
// command runs, JPEG 2000 through its temporary BMP, and the image series.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagtiff.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "MessageBoxRecord.h"
#include "SaveDialogSteps.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/common/ExportNames.h"
#include "gui/common/SaveTypeLink.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/export/RasterExport.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"

namespace {

using rasterexport::SeriesBase;

TEST(RasterExportNames, SeriesBaseDropsOnlyTheChosenTypesExtension) {
  const char *series[][3] = {
      {"/t/anim.png", "png", "/t/anim"},
      {"/t/anim", "png", "/t/anim"},
      {"/t/anim.tiff", "tif", "/t/anim"},
      {"/t/anim.JPEG", "jpg", "/t/anim"},
      {"/t/anim.tiff", "png", "/t/anim.tiff"},
      {"/t/anim.TIF", "tif", "/t/anim"},
  };
  for (auto &c : series) EXPECT_EQ(SeriesBase(c[0], c[1]), c[2]) << c[0];
}

// Stacks and slices grow with scale and increasing factor, capped at 256.
TEST(RasterExportNames, TessellationIsRaisedWithTheScaleUpTo256) {
  const int cases[][4] = {
      // count, factor, scale, raised
      {20, 1, 1, 20}, {20, 2, 8, 256}, {20, 2, 3, 120}, {16, 4, 4, 256},
      {24, 10000, 100, 256}, {10, 1, 25, 250}, {64, 0, 1, 64},
  };
  for (auto &c : cases)
    EXPECT_EQ(rasterexport::RaisedCount(c[0], c[1], c[2]), c[3])
        << c[0] << " x " << c[1] << " x " << c[2];
}

TEST(RasterExportNames, PicturesBeyondWhatCanBeHeldAreRefusedBeforeAllocating) {
  EXPECT_EQ(rasterexport::PictureBytes(400, 300, 3), 3ull * 1200 * 900);
  // 1000 x 800 at scale 100 is 8e9 pixels.
  EXPECT_EQ(rasterexport::PictureBytes(1000, 800, 100), 0u);
  EXPECT_EQ(rasterexport::PictureBytes(0, 800, 1), 0u);
  EXPECT_EQ(rasterexport::MaxSide(8), 65535);
  EXPECT_EQ(rasterexport::MaxSide(2), 65500);
}

// Answers the scale dialog with `scale` after checking what it shows.
class ExpectScale : public wxExpectModalBase<wxDialog, ExpectScale> {
 public:
  explicit ExpectScale(int scale) : scale_(scale) {}

 protected:
  int OnInvoked(wxDialog *dlg) const override {
    EXPECT_EQ(dlg->GetTitle(), "Export image");
    wxSpinCtrl *spin = dynamic_cast<wxSpinCtrl *>(dlg->FindWindow("wxSpinCtrl"));
    EXPECT_NE(spin, nullptr);
    if (spin) {
      EXPECT_EQ(spin->GetValue(), 1);
      EXPECT_EQ(spin->GetMax(), 100);
      spin->SetValue(scale_);
    }
    return wxID_OK;
  }

 private:
  int scale_;
};

// Collects the errors that reach the toolkit's log.
class ErrorLog : public wxLog {
 public:
  std::vector<wxString> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &) override {
    if (level <= wxLOG_Error) errors.push_back(msg);
  }
};

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  const unsigned char *at(int x, int y) const { return &px[((size_t)y * width + x) * 3]; }
};

Rgb LoadImage(const std::string &path) {
  Rgb r;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxImage::AddHandler(new wxTIFFHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  wxLogNull quiet;
  if (!image.LoadFile(path)) return r;
  r.width = image.GetWidth();
  r.height = image.GetHeight();
  r.px.assign(image.GetData(), image.GetData() + (size_t)r.width * r.height * 3);
  return r;
}

long CountOtherThan(const Rgb &p, const unsigned char *bg) {
  long n = 0;
  for (size_t i = 0; i < p.px.size(); i += 3)
    if (std::abs(p.px[i] - bg[0]) > 8 || std::abs(p.px[i + 1] - bg[1]) > 8 ||
        std::abs(p.px[i + 2] - bg[2]) > 8)
      n++;
  return n;
}

void KeepArtefact(const std::string &path, const std::string &name) {
  const char *folder = std::getenv("NORIX_GUI_TEST_SHOTS");
  const std::string dir = folder && *folder ? folder : NORIX_ARTEFACT_DIR;
  std::error_code ec;
  std::filesystem::copy_file(path, dir + "/" + name,
                             std::filesystem::copy_options::overwrite_existing, ec);
}

class RasterExport : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      StartLibraryOnce();
      if (HasFatalFailure()) return;
      InstallIoHooks();
      started = true;
    }
    savedType_ = defParam.rasterType_;
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(20, 20), wxSize(700, 560),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(80);
    canvas = frame->GetCanvas();
    ASSERT_TRUE(frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0));
    Pump(80);
    ASSERT_TRUE(canvas->HasScene());
    ASSERT_TRUE(rasterexport::ViewportSize(canvas, vw, vh));
  }
  void TearDown() override {
    defParam.rasterType_ = savedType_;
    if (frame) {
      canvas->SetDocument(nullptr);
      frame->GetNotebook()->documents_.clear();
      frame->Destroy();
    }
    Pump(20);
  }

  // Exports with `path` and the file type `type` chosen in the save dialog
  // and the scale dialog answered with `scale`; the success box is expected.
  void Export(const std::string &path, int type, int scale) {
    bool written = false;
    wxTEST_DIALOG(written = ExportChosenRasterImage(frame, *canvas, path, type),
                  ExpectScale(scale), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_TRUE(written) << path;
  }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  int vw = 0, vh = 0;

 private:
  int savedType_ = 0;
};

// The picture at scale 2 is the one at scale 1 enlarged: tiles in the wrong
// place, upside down or shifted would leave the halved picture far from it.
TEST_F(RasterExport, PngAtScaleOneAndTwoShowsTheViewEnlarged) {
  TempDir dir;
  Scene *scene = canvas->GetCurrentScene();
  const unsigned char *bg = scene->style_.background_;
  const XStyle style = scene->style_;
  // Off centre and turned, so that no half of the picture mirrors another.
  scene->translation_[0] = 0.3f;
  scene->translation_[1] = 0.15f;
  scene->view_.RotateY(0.4);
  scene->view_.RotateX(0.25);
  // Parallel and perspective projection cut their tiles differently.
  for (bool perspective : {false, true}) {
    SCOPED_TRACE(perspective ? "perspective" : "parallel");
    if (perspective) scene->style_.flags_ |= XStyle::Perspective;
    else scene->style_.flags_ &= ~XStyle::Perspective;
    canvas->SetupView();
    const std::string kind = perspective ? "perspective" : "parallel";
    Export(dir / (kind + "1.png"), 4, 1);
    Export(dir / (kind + "2"), 4, 2);  // the extension is added
    KeepArtefact(dir / (kind + "1.png"), "RasterExport_NaCl_" + kind + "_x1.png");
    KeepArtefact(dir / (kind + "2.png"), "RasterExport_NaCl_" + kind + "_x2.png");
    const Rgb one = LoadImage(dir / (kind + "1.png")), two = LoadImage(dir / (kind + "2.png"));
    ASSERT_EQ(one.width, vw);
    ASSERT_EQ(one.height, vh);
    ASSERT_EQ(two.width, 2 * vw);
    ASSERT_EQ(two.height, 2 * vh);
    EXPECT_GT(CountOtherThan(one, bg), (long)vw * vh / 50);
    EXPECT_GT(CountOtherThan(two, bg), 4L * vw * vh / 50);
    // The model covers the same share of both pictures.
    const double share1 = (double)CountOtherThan(one, bg) / (vw * vh);
    const double share2 = (double)CountOtherThan(two, bg) / (4.0 * vw * vh);
    EXPECT_NEAR(share2, share1, 0.2 * share1);
    double diff = 0;
    for (int y = 0; y < vh; ++y)
      for (int x = 0; x < vw; ++x)
        for (int c = 0; c < 3; ++c) {
          const int sum = two.at(2 * x, 2 * y)[c] + two.at(2 * x + 1, 2 * y)[c] +
                          two.at(2 * x, 2 * y + 1)[c] + two.at(2 * x + 1, 2 * y + 1)[c];
          diff += std::abs(sum / 4.0 - one.at(x, y)[c]);
        }
    EXPECT_LT(diff / (3.0 * vw * vh), 6.0);
    // The export leaves the view's own state as it was.
    EXPECT_EQ(canvas->exportScale_, 1);
    EXPECT_EQ(scene->style_.sphereStacks_, style.sphereStacks_);
    EXPECT_EQ(scene->style_.sphereSlices_, style.sphereSlices_);
    EXPECT_EQ(scene->style_.cylinderSlices_, style.cylinderSlices_);
  }
}

// The program's own writers get the same pixels the toolkit's PNG has.
TEST_F(RasterExport, OwnFormatsHoldThePixelsOfThePng) {
  TempDir dir;
  Export(dir / "ref.png", 4, 2);
  const Rgb ref = LoadImage(dir / "ref.png");
  ASSERT_EQ(ref.width, 2 * vw);
  Export(dir / "pic.ppm", 5, 2);
  KeepArtefact(dir / "pic.ppm", "RasterExport_NaCl_x2.ppm");
  const std::string ppm = ReadText(dir / "pic.ppm");
  const std::string header = "P6\n" + std::to_string(2 * vw) + " " + std::to_string(2 * vh) +
                             "\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + ref.px.size());
  EXPECT_EQ(ppm.substr(0, header.size()), header);
  EXPECT_TRUE(ppm.compare(header.size(), std::string::npos,
                          std::string(ref.px.begin(), ref.px.end())) == 0);
  Export(dir / "pic.TIF", 9, 2);  // stays as typed
  const Rgb tif = LoadImage(dir / "pic.TIF");
  EXPECT_EQ(tif.width, ref.width);
  EXPECT_TRUE(tif.px == ref.px);
}

// A name typed with an extension of the list is written in that type under
// that name, whichever filter was selected; a name without one gets the
// selected type's extension. The message names the file written, and the
// type written is the one preselected next time.
TEST_F(RasterExport, TheTypedExtensionDecidesTheTypeWritten) {
  TempDir dir;
  const struct {
    const char *typed;
    int filter;
    const char *written;
    int type;
    const char *magic;
  } cases[] = {
      {"x.png", 0, "x.png", 4, "\x89PNG"},
      {"y.BMP", 4, "y.BMP", 0, "BM"},
      {"z.jpg", 9, "z.jpg", 2, "\xFF\xD8"},
      {"w.jpeg", 4, "w.jpeg", 2, "\xFF\xD8"},
      {"v.TIFF", 0, "v.TIFF", 9, "II*"},
      {"u.tiff", 9, "u.tiff", 9, "II*"},
      {"t.tiff.png", 9, "t.tiff.png", 4, "\x89PNG"},
      {"plain", 0, "plain.bmp", 0, "BM"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    bool written = false;
    ShownMessage saved;
    wxTEST_DIALOG(written = ExportChosenRasterImage(frame, *canvas, dir / c.typed, c.filter),
                  ExpectScale(1), RecordMessageBox(&saved));
    EXPECT_TRUE(written);
    const std::string path = dir / c.written;
    EXPECT_EQ(ReadText(path).rfind(c.magic, 0), 0u) << path;
    EXPECT_EQ(defParam.rasterType_, c.type);
    EXPECT_NE(saved.message.find(path), std::string::npos) << saved.message;
  }
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plain.bmp", "t.tiff.png", "u.tiff", "v.TIFF",
                                             "w.jpeg", "x.png", "y.BMP", "z.jpg"}));
}

TEST_F(RasterExport, Jpeg2000LeavesNoTemporaryFile) {
  TempDir dir;
  Export(dir / "pic.jp2", 3, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "pic.jp2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pic.jp2~"));
  EXPECT_EQ(defParam.rasterType_, 3);

  // A folder that does not exist: nothing written, the path ends with "~".
  std::vector<unsigned char> rgb(4 * 3 * 3, 200);
  wxImage image(4, 3, rgb.data(), true);
  wxString path = dir / "missing/pic.jp2";
  EXPECT_FALSE(SaveRasterImage(4, 3, rgb.data(), &image, 3, path));
  EXPECT_EQ(path, dir / "missing/pic.jp2~");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  wxString other = dir / "x.bmp";
  EXPECT_FALSE(SaveRasterImage(4, 3, rgb.data(), &image, 10, other));
}

// A path that cannot be written is reported with its full name and the
// system's reason, in every file type: a folder that does not exist, a
// full disk (a device like /dev/full) and the file-size limit, where each
// writer fails after its temporary file was opened. Nothing is announced
// as saved, an earlier file of that name stays as it was, and no other
// file is left. A file that cannot be opened is told as such, a write that
// failed once the file was open as a failed write, both naming the file
// asked for; the JPEG 2000 converter adds a line of its own before.
TEST_F(RasterExport, UnwritablePathIsReportedWithTheFullNameAndTheReason) {
  TempDir dir;
  const std::string full = dir / "full";
  ASSERT_TRUE(MakeFullDisk(full));
  for (int type = 0; type < rasterexport::kTypeCount; ++type) {
    const std::string ext = std::string(".") + rasterexport::Extension(type);
    SCOPED_TRACE(ext);
    std::filesystem::create_symlink(full, dir / ("full" + ext));
    const std::string earlier = dir.Write("earlier" + ext, "earlier picture");
    const bool jp2 = type == rasterexport::kTypeJp2;
    // A file that cannot be opened, and two that open and whose writing
    // fails; each message names the file asked for.
    const struct {
      std::string path, reason;
      bool limited, opened;
    } cases[] = {{dir / ("no/such/pic" + ext), "No such file or directory", false, false},
                 {dir / ("full" + ext), "No space left on device", false, true},
                 {earlier, "File too large", true, true}};
    for (const auto &c : cases) {
      ErrorLog *log = new ErrorLog;
      wxLog *old = wxLog::SetActiveTarget(log);
      bool written = true;
      {
        // Far below any picture of the view.
        std::unique_ptr<FileSizeLimit> limit(c.limited ? new FileSizeLimit(1024) : nullptr);
        wxTEST_DIALOG(written = ExportChosenRasterImage(frame, *canvas, c.path, type),
                      ExpectScale(1));
      }
      wxLog::SetActiveTarget(old);
      EXPECT_FALSE(written) << c.path;
      ASSERT_FALSE(log->errors.empty()) << c.path;
      if (!jp2 || !c.opened) {
        EXPECT_EQ(log->errors.size(), 1u) << c.path;
      }
      EXPECT_EQ(log->errors.back(), (c.opened ? "Failed to write " + c.path
                                              : "Unable to open file " + c.path + " for writing") +
                                        "\n" + c.reason + ".");
      delete log;
    }
    EXPECT_EQ(ReadText(earlier), "earlier picture");
    std::filesystem::remove(dir / ("full" + ext));
    std::filesystem::remove(earlier);
  }
  EXPECT_TRUE(std::filesystem::is_character_file(full));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Fails the test when a file dialog is shown.
class NoFileDialog : public wxExpectModalBase<wxFileDialog, NoFileDialog> {
 protected:
  int OnInvoked(wxFileDialog *) const override {
    ADD_FAILURE() << "a file dialog was shown";
    return wxID_CANCEL;
  }
};

// A picture far larger than memory allows (scale 100 of the view) is
// refused with a message before anything is drawn or written; a chosen
// path that is empty does nothing at all.
TEST_F(RasterExport, OversizedPictureAndEmptyPathAreRefused) {
  TempDir dir;
  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  bool written = true;
  wxTEST_DIALOG(written = ExportChosenRasterImage(frame, *canvas, dir / "big.png", 4),
                ExpectScale(100));
  EXPECT_FALSE(written);
  wxTEST_DIALOG(written = ExportChosenImageSeries(frame, *canvas, dir / "big.png", 4),
                ExpectScale(100));
  EXPECT_FALSE(written);
  // (Dialogs answered, should they come, so that a fault fails the test
  // rather than leaving it waiting.)
  wxTEST_DIALOG(written = ExportChosenRasterImage(frame, *canvas, "", 4),
                ExpectScale(1).Optional(), wxExpectModal<wxMessageDialog>(wxID_OK).Optional());
  EXPECT_FALSE(written);
  wxLog::SetActiveTarget(old);
  ASSERT_EQ(log->errors.size(), 2u);
  for (const wxString &e : log->errors)
    EXPECT_TRUE(e.StartsWith("Failed to allocate memory for image\n")) << e;
  delete log;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(canvas->exportScale_, 1);
}

// The save dialog of both commands keeps its name and its filter telling
// one type: choosing another filter gives the proposed name that filter's
// extension (so choosing PNG over a proposed BMP name writes a PNG), and a
// name typed with another type's extension selects that type's filter,
// which is the type written. A name typed without a type's extension gets
// the chosen filter's.
TEST_F(RasterExport, TheNameAndTheFilterOfTheDialogFollowEachOther) {
  TempDir dir;
  // The dialog proposes the folder of the document's file.
  std::filesystem::copy_file(NORIX_DATA_DIR "examples/NaCl.cif", dir / "NaCl.cif");
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(dir / "NaCl.cif"), 0));
  const struct {
    int filter;         // chosen in the dialog, -1 for none
    const char *typed;  // then typed, "" for nothing
    std::vector<std::string> names;
    std::vector<int> filters;
    const char *written;
    int type;
    const char *magic;
  } cases[] = {
      {4, "", {"NaCl.bmp", "NaCl.png"}, {0, 4}, "NaCl.png", 4, "\x89PNG"},
      {2, "", {"NaCl.bmp", "NaCl.jpg"}, {0, 2}, "NaCl.jpg", 2, "\xFF\xD8"},
      {4, "typed.jpg", {"NaCl.bmp", "NaCl.png", "typed.jpg"}, {0, 4, 2}, "typed.jpg", 2,
       "\xFF\xD8"},
      {9, "plain", {"NaCl.bmp", "NaCl.tif", "plain"}, {0, 9, 9}, "plain.tif", 9, "II*"},
      {-1, "up.PNG", {"NaCl.bmp", "up.PNG"}, {0, 4}, "up.PNG", 4, "\x89PNG"},
      // The usual other spellings of an extension name its type.
      {-1, "shot.tiff", {"NaCl.bmp", "shot.tiff"}, {0, 9}, "shot.tiff", 9, "II*"},
      {9, "photo.JPEG", {"NaCl.bmp", "NaCl.tif", "photo.JPEG"}, {0, 9, 2}, "photo.JPEG", 2,
       "\xFF\xD8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.written);
    defParam.rasterType_ = 0;
    SaveDialogSeen seen;
    ShownMessage saved;
    wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_RASTER);
    event.SetEventObject(frame);
    wxTEST_DIALOG(frame->ProcessWindowEvent(event),
                  SaveDialogSteps(&seen, c.filter, c.typed), ExpectScale(1),
                  RecordMessageBox(&saved));
    EXPECT_EQ(seen.names, c.names);
    EXPECT_EQ(seen.filters, c.filters);
    const std::string path = dir / c.written;
    EXPECT_EQ(ReadText(path).rfind(c.magic, 0), 0u) << path;
    EXPECT_EQ(defParam.rasterType_, c.type);
    EXPECT_NE(saved.message.find(path), std::string::npos) << saved.message;
  }
  // The name follows the filter from one type to the next, and keeps a
  // part after a "." that is no type's extension.
  const std::vector<wxString> ext = {"bmp", "png", "jpg"};
  EXPECT_EQ(SaveTypeLink::NameForType("a.BMP", ext, "png"), "a.png");
  EXPECT_EQ(SaveTypeLink::NameForType("a.v2", ext, "png"), "a.v2.png");
  EXPECT_EQ(SaveTypeLink::NameForType(".bmp", ext, "png"), ".bmp.png");
  EXPECT_EQ(SaveTypeLink::NameForType("", ext, "png"), "");
  EXPECT_EQ(SaveTypeLink::TypeOfName("x.Jpg", ext), 2);
  // Another spelling of an extension is that type, and a name that already
  // spells the chosen type's extension keeps its spelling.
  EXPECT_EQ(SaveTypeLink::TypeOfName("x.jpeg", ext), 2);
  EXPECT_EQ(SaveTypeLink::TypeOfName("x.JPEG", ext), 2);
  EXPECT_EQ(SaveTypeLink::TypeOfName("x.jpe", ext), -1);
  EXPECT_EQ(SaveTypeLink::TypeOfName("x.tiff", ext), -1);  // not in this list
  EXPECT_EQ(SaveTypeLink::NameForType("a.jpeg", ext, "png"), "a.png");
  EXPECT_EQ(SaveTypeLink::NameForType("a.jpeg", ext, "jpg"), "a.jpeg");
  EXPECT_EQ(SaveTypeLink::NameForType("a.png", ext, "jpg"), "a.jpg");
}

// The same on a dialog shown on the screen and worked while it is up:
// after PNG is chosen its name field reads NaCl.png, and after map.jpg is
// typed its filter is JPEG. The screenshots keep both states.
TEST_F(RasterExport, ShownDialogNameAndFilterFollowEachOther) {
  defParam.rasterType_ = 0;
  SaveDialogSeen seen;
  // Notes the file dialog as it comes up and lets it be shown.
  struct NoteDialog : wxModalDialogHook {
    wxFileDialog *dialog = nullptr;
    int Enter(wxDialog *d) override {
      if (wxFileDialog *f = dynamic_cast<wxFileDialog *>(d)) dialog = f;
      return wxID_NONE;
    }
    void Exit(wxDialog *d) override {
      if (d == dialog) dialog = nullptr;
    }
  } noted;
  noted.Register();
  int step = 0, ticks = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
    wxFileDialog *dialog = noted.dialog;
    // A dialog that never comes up on the screen is closed all the same.
    if (dialog && !dialog->IsShown() && ++ticks > 30) {
      ADD_FAILURE() << "the file dialog did not come up";
      gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
      return;
    }
    if (!dialog || !dialog->IsShown()) return;
    auto shot = [dialog](const std::string &name) {
      GdkRectangle r{};
      if (GdkWindow *w = gtk_widget_get_window(dialog->GetHandle()))
        gdk_window_get_frame_extents(w, &r);
      SaveScreenshot(wxRect(r.x, r.y, r.width, r.height), name);
    };
    auto look = [&] {
      seen.names.push_back(std::string(dialog->GetFilename().utf8_str()));
      seen.filters.push_back(dialog->GetFilterIndex());
    };
    switch (step++) {
      case 0: look(); dialog->SetFilterIndex(4); break;
      case 1:
        look();
        shot("RasterExport_dialog_png_chosen");
        EXPECT_TRUE(savedialogsteps::TypeName(*dialog, "map.jpg"));
        break;
      case 2:
        look();
        shot("RasterExport_dialog_jpg_typed");
        gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
        break;
      default: break;
    }
  });
  timer.Start(600);
  wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_EXPORT_RASTER);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  timer.Stop();
  noted.Unregister();
  EXPECT_EQ(seen.names, (std::vector<std::string>{"NaCl.bmp", "NaCl.png", "map.jpg"}));
  EXPECT_EQ(seen.filters, (std::vector<int>{0, 4, 2}));
  EXPECT_EQ(defParam.rasterType_, 0);  // cancelled
}

// Checks the save dialog of the commands, then cancels it.
class CancelRasterDialog : public wxExpectModalBase<wxFileDialog, CancelRasterDialog> {
 public:
  explicit CancelRasterDialog(int preselected) : preselected_(preselected) {}

 protected:
  int OnInvoked(wxFileDialog *dlg) const override {
    EXPECT_EQ(dlg->GetMessage(), "Export Raster Image");
    EXPECT_EQ(dlg->GetWildcard(), rasterexport::kWildcard);
    EXPECT_EQ(dlg->GetFilterIndex(), preselected_);
    EXPECT_TRUE(dlg->HasFlag(wxFD_OVERWRITE_PROMPT));
    return wxID_CANCEL;
  }

 private:
  int preselected_;
};

// Both commands show the save dialog with the remembered type preselected;
// cancelling it writes nothing and keeps the remembered type. Without a
// document on display they do nothing at all.
TEST_F(RasterExport, CommandsAskForThePathAndCancelCleanly) {
  TempDir dir;
  for (int id : {(int)NorixFrame::ID_EXPORT_RASTER, (int)NorixFrame::ID_EXPORT_RASTER_SERIES}) {
    defParam.rasterType_ = 8;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    wxTEST_DIALOG(frame->ProcessWindowEvent(event), CancelRasterDialog(8));
    EXPECT_EQ(defParam.rasterType_, 8);
  }
  NorixFrame *empty = new NorixFrame(nullptr, "NORIX", wxPoint(40, 40), wxSize(500, 400),
                                     wxDEFAULT_FRAME_STYLE);
  empty->Show(true);
  Pump(40);
  for (int id : {(int)NorixFrame::ID_EXPORT_RASTER, (int)NorixFrame::ID_EXPORT_RASTER_SERIES}) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(empty);
    wxTEST_DIALOG(empty->ProcessWindowEvent(event), NoFileDialog().Optional());
  }
  empty->Destroy();
  Pump(20);
}

// The proposed name has the extension of the type the dialog preselects
// (the one chosen last), not that of the first type of the list.
TEST_F(RasterExport, TheProposedNameFollowsThePreselectedType) {
  for (int id : {(int)NorixFrame::ID_EXPORT_RASTER, (int)NorixFrame::ID_EXPORT_RASTER_SERIES})
    for (int type : {4, 9, 0, 2}) {
      defParam.rasterType_ = type;
      std::string name;
      int filter = -1;
      wxCommandEvent event(wxEVT_MENU, id);
      event.SetEventObject(frame);
      wxTEST_DIALOG(frame->ProcessWindowEvent(event), ReadProposedName(&name, &filter));
      EXPECT_EQ(name, std::string("NaCl.") + rasterexport::Extension(type)) << id;
      EXPECT_EQ(filter, type);
    }
  EXPECT_EQ(ExportNameWithType("NaCl.v2", "png"), "NaCl.v2.png");
  EXPECT_EQ(ExportNameWithType("", "png"), "");
}

TEST_F(RasterExport, SeriesWritesSixtyImagesAndTurnsTheViewOnce) {
  TempDir dir;
  Scene *scene = canvas->GetCurrentScene();
  double before[16];
  for (int k = 0; k < 16; ++k) before[k] = scene->view_.m[k];
  bool written = false;
  // Typed with the BMP filter selected: the name says PNG.
  wxTEST_DIALOG(written = ExportChosenImageSeries(frame, *canvas, dir / "anim.png", 0),
                ExpectScale(1), wxExpectModal<wxMessageDialog>(wxID_OK));
  EXPECT_TRUE(written);
  EXPECT_EQ(defParam.rasterType_, 4);
  for (int i = 1; i <= 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "anim%03d.png", i);
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "anim061.png"));
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(scene->view_.m[k], before[k], 1e-9) << k;
  // The first image shows the first step, the last the starting view:
  // they differ, and the last is the picture of the view as it is now.
  const Rgb first = LoadImage(dir / "anim001.png"), last = LoadImage(dir / "anim060.png");
  EXPECT_EQ(first.width, vw);
  EXPECT_FALSE(first.px == last.px);
  KeepArtefact(dir / "anim001.png", "RasterExport_series_001.png");
}

// A series whose first file cannot be written stops there: one report
// naming that file, nothing written, and the view stays turned by the one
// step taken.
TEST_F(RasterExport, SeriesStopsAtTheFirstFileThatCannotBeWritten) {
  TempDir dir;
  Scene *scene = canvas->GetCurrentScene();
  Matrix4D expected = scene->view_;
  expected.RotateY(0.10471975511965977);
  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  const std::string base = dir / "missing/anim";
  bool written = true;
  wxTEST_DIALOG(written = ExportChosenImageSeries(frame, *canvas, base + ".tif", 9),
                ExpectScale(1));
  wxLog::SetActiveTarget(old);
  EXPECT_FALSE(written);
  ASSERT_EQ(log->errors.size(), 1u);
  EXPECT_EQ(log->errors[0],
            "Unable to open file " + base + "001.tif for writing\nNo such file or directory.");
  delete log;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(scene->view_.m[k], expected.m[k], 1e-12) << k;
}

}  // namespace

class ScaleDialog : public GuiTest {};

// Return in the Scale field closes the dialog with the typed scale, as OK
// does; a dialog that stays open is closed and the test fails.
TEST_F(ScaleDialog, ReturnInTheFieldTakesTheTypedScale) {
  bool activated = false, stayedOpen = false;
  std::function<void()> step = [&] {
    wxDialog *shown = nullptr;
    for (wxWindow *w : wxTopLevelWindows)
      if (auto *d = dynamic_cast<wxDialog *>(w); d && d->IsModal()) shown = d;
    if (!shown) {
      wxTheApp->CallAfter(step);
      return;
    }
    auto *spin = dynamic_cast<wxSpinCtrl *>(shown->FindWindow("wxSpinCtrl"));
    if (!activated) {
      activated = true;
      ASSERT_NE(spin, nullptr);
      SaveScreenshot(shown, "raster_scale_dialog");
      gtk_entry_set_text(GTK_ENTRY(spin->GetHandle()), "3");
      wxKeyEvent enter(wxEVT_CHAR);
      enter.m_keyCode = WXK_RETURN;
      enter.SetEventObject(spin);
      spin->GetEventHandler()->ProcessEvent(enter);
      // The toolkit shows the pressed button for a moment before it clicks.
      PumpUntil([shown] { return !shown->IsModal(); }, 2000);
      if (shown->IsModal()) {
        stayedOpen = true;
        shown->EndModal(wxID_CANCEL);
      }
    }
  };
  wxTheApp->CallAfter(step);
  const int scale = rasterexport::AskScale(frame);
  EXPECT_TRUE(activated);
  EXPECT_FALSE(stayedOpen) << "Return left the dialog open";
  EXPECT_EQ(scale, 3);
}
