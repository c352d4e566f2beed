#include "MainFrameTest.h"

#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/formats/CifRead.h"
#include "core/util/IO.h"
#include "gui/BasicMainFrame.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"

void StartLibraryOnce() {
  static bool started = false;
  if (started) return;
  IO::Init(NORIX_BIN_DIR "NORIX-gui");
  ASSERT_TRUE(Document::InitializeLibrary());
  started = true;
}

void MainFrameTest::SetUp() {
  StartLibraryOnce();
  frame = new BasicMainFrame(nullptr, "NORIX", wxPoint(10, 10), size_, wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump(100);
  canvas = frame->GetCanvas();
  tabs = frame->GetNotebook();
}

void MainFrameTest::TearDown() {
  if (!frame) return;
  MainFrame *closing = frame;
  closing->Destroy();
  PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
}

Document *MainFrameTest::ShowRockSalt(int buildMode, int phases) {
  const char *path = NORIX_DATA_DIR "examples/NaCl.cif";
  Document *doc = new Document(1);
  Scene *scene = doc->GetCurrent();
  EXPECT_EQ(readCIFfile(path, *scene), 0);
  for (int k = 1; k < phases; k++) {
    Scene other(1);
    EXPECT_EQ(readCIFfile(path, other), 0);
    scene->phases_.add(other.phases_[other.phases_.size() - 1]);
  }
  scene->fileName_ = "NaCl.cif";
  scene->update_atom_type(false);
  scene->CheckElementNo();
  EXPECT_TRUE(canvas->MakeContextCurrent());
  scene->Build(canvas, buildMode);
  doc->PushHistory(0);
  tabs->documents_.add(doc);
  tabs->AddPage(nullptr, "NaCl.cif", true);
  canvas->SetDocument(doc);
  canvas->SetupView();
  return doc;
}
