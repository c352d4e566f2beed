// Files that the window program writes by itself, outside the export
// dispatcher: the Output page's text (File > Save Output Text) and the glyph
// atlas with its preview picture. Cut short by the file-size limit, each
// reports the failure and leaves the file it was to replace as it was; a
// full disk is reported too; no temporary file stays behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "ErrorLog.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/FontAtlas.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"

namespace {

std::string Content(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long FilesIn(const std::string &folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

class SavedFiles : public MainFrameTest {};

}  // namespace

TEST_F(SavedFiles, CutShortOrOnAFullDiskKeepTheOldFileAndSayWhy) {
  TempDir tmp;
  wxTextCtrl *output = frame->GetOutputText();
  ASSERT_NE(output, nullptr);
  // Several kilobytes of text, with a letter beyond ASCII.
  output->SetValue(wxString::FromUTF8(std::string(4000, 'x') + "\nd = 2.8 \xC3\x85\n"));
  fontatlas::Atlas atlas;
  unsigned char kept[256];
  std::memset(kept, 9, sizeof kept);
  ASSERT_TRUE(fontatlas::Render(fontatlas::Options(), kept, atlas));

  // The reason the Output page's save is to give for the next failure: the
  // file was opened, so the message says that writing it failed, and why.
  std::string reason;
  struct Case {
    const char *name;
    bool reports;  // tells the user itself (the atlas writers only return false)
    std::function<bool(const std::string &)> write;
  } cases[] = {
      {"output.txt", true,
       [&](const std::string &p) {
         ErrorLog *log = new ErrorLog;
         wxLog *old = wxLog::SetActiveTarget(log);
         wxTEST_DIALOG(Command(NorixFrame::ID_SAVE_OUTPUT_TEXT),
                       wxExpectModal<wxFileDialog>(wxString::FromUTF8(p)));
         wxLog::SetActiveTarget(old);
         const bool ok = log->errors.empty();
         if (!ok) {
           EXPECT_EQ(log->errors.size(), 1u);
           EXPECT_EQ(log->errors[0], "Failed to write " + p + "\n" + reason + ".");
         }
         delete log;
         return ok;
       }},
      {"fonts.raw", false, [&](const std::string &p) { return fontatlas::WriteRaw(atlas, p); }},
      {"fonttest.png", false,
       [&](const std::string &p) { return fontatlas::WritePreview(atlas, p); }},
  };
  const std::string old(40, 'o');
  for (const Case &c : cases) {
    const std::string path = tmp / c.name;
    {
      std::ofstream(path) << old;
      reason = "File too large";
      FileSizeLimit limit(100);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(c.write(path)) << c.name << ": the failed write was not reported";
    }
    EXPECT_EQ(Content(path), old) << c.name << ": the old file was not kept";
    EXPECT_EQ(FilesIn(tmp.path()), 1) << c.name << ": a temporary file was left behind";
    // Without the limit the same write replaces the file.
    EXPECT_TRUE(c.write(path)) << c.name;
    EXPECT_GT(Content(path).size(), 100u) << c.name;
    std::filesystem::remove(path);
    ASSERT_TRUE(MakeFullDisk(path));
    reason = "No space left on device";
    EXPECT_FALSE(c.write(path)) << c.name << ": a full disk was not reported";
    std::filesystem::remove(path);
    EXPECT_EQ(FilesIn(tmp.path()), 0) << c.name;
  }
  // The saved text is the page's text, in UTF-8.
  const std::string saved = tmp / "again.txt";
  ASSERT_TRUE(cases[0].write(saved));
  EXPECT_EQ(Content(saved), std::string(4000, 'x') + "\nd = 2.8 \xC3\x85\n");
}
