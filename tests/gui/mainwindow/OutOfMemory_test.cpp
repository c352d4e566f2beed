// Opening a file in the main window when memory runs out while it is read
// or built: the open is refused with a message that says so, and the
// documents open before stay as they were, the one on display still shown
// and usable. Memory running out is brought about by a reader and a drawing
// step that throw std::bad_alloc, as the allocator does when the memory
// limit is reached (the real limit is tested on the batch road, in a child
// process, tests/gui/start/MemoryLimit_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <wx/log.h>

#include "ErrorLog.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

namespace {

namespace fs = std::filesystem;

int ReaderOutOfMemory(const std::string &, Scene &scene) {
  // Part of the structure is made before memory runs out.
  scene.phases_.add(new Crystal(1));
  throw std::bad_alloc();
}

void (*shownCompiler)(Scene &, GLContext &) = nullptr;
void CompilerOutOfMemory(Scene &, GLContext &) { throw std::bad_alloc(); }

class OutOfMemory : public MainFrameTest {};

}  // namespace

TEST_F(OutOfMemory, OpenThatRunsOutOfMemoryKeepsTheOpenDocuments) {
  Open(NORIX_DATA_DIR "examples/NaCl.cif", "shown.cif");
  Document *shown = Doc();
  ASSERT_NE(shown, nullptr);
  const unsigned long long atoms = Current()->atomCount_;
  ASSERT_GT(atoms, 0ull);
  const size_t documents = tabs->documents_.size();
  const int pages = static_cast<int>(tabs->GetPageCount());
  const wxString title = frame->GetTitle();

  struct Case {
    const char *what;
    const char *message;
  } cases[] = {{"reading", "Not enough memory to read the file.\n"},
               {"building", "Not enough memory to build the structure of\n"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir / "large.cif").string();
    fs::copy_file(NORIX_DATA_DIR "examples/NaCl.cif", path, fs::copy_options::overwrite_existing);
    const bool reading = std::string(c.what) == "reading";
    StructureReader reader = nullptr;
    if (reading) {
      reader = SetStructureReader(kFormatCif, ReaderOutOfMemory);
    } else {
      shownCompiler = Scene::compileDisplayLists_;
      Scene::compileDisplayLists_ = CompilerOutOfMemory;
    }
    ErrorLog *log = new ErrorLog;
    wxLog *old = wxLog::SetActiveTarget(log);
    EXPECT_TRUE(frame->OpenFile(wxString::FromUTF8(path), 0));
    wxLog::SetActiveTarget(old);
    if (reading)
      SetStructureReader(kFormatCif, reader);
    else
      Scene::compileDisplayLists_ = shownCompiler;
    ASSERT_EQ(log->errors.size(), 1u);
    EXPECT_EQ(log->errors[0].rfind(c.message, 0), 0u) << log->errors[0];
    EXPECT_NE(log->errors[0].find(path), std::string::npos) << log->errors[0];
    EXPECT_NE(log->errors[0].find("memory left to the program"), std::string::npos)
        << log->errors[0];
    delete log;
    // Nothing of the refused file was kept; the document on display is the
    // one shown before, with its structure.
    EXPECT_EQ(tabs->documents_.size(), documents);
    EXPECT_EQ(static_cast<int>(tabs->GetPageCount()), pages);
    EXPECT_EQ(Doc(), shown);
    EXPECT_EQ(Current()->atomCount_, atoms);
    EXPECT_EQ(frame->GetTitle(), title);
    Pump(20);
  }
  // The window goes on: the same file opens once memory suffices.
  Open(NORIX_DATA_DIR "examples/NaCl.cif", "large.cif");
  EXPECT_EQ(tabs->documents_.size(), documents + 1);
  EXPECT_EQ(Current()->atomCount_, atoms);
}
