// Opening a file in the main window when memory runs out while it is read
// or built, or when the drawing of its structure would not fit: the open is
// refused with a message that says so, and the documents open before stay
// as they were, the one on display still shown and usable. Memory running
// out is brought about by a reader and a drawing step that throw
// std::bad_alloc, as the allocator does when the memory limit is reached,
// and by a check of the address space left that answers "no room" (the real
// limit is tested on the batch road, in a child process,
// tests/gui/start/MemoryLimit_test.cpp).
#include <gtest/gtest.h>

#include <cstdio>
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
#include "core/render/ListRoom.h"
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

// The address space asked for by the check of room for a drawing.
std::vector<std::size_t> roomAsked;
bool NoRoom(std::size_t bytes) {
  roomAsked.push_back(bytes);
  return false;
}

// Rock salt as a P 1 cell of n x n x n conventional cells (8 n^3 sites).
void WriteSaltSupercell(const std::string &path, int n) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  const double a = 5.64 * n;
  std::fprintf(f,
               "data_salt\n_cell_length_a %g\n_cell_length_b %g\n_cell_length_c %g\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
               "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n",
               a, a, a);
  const double cell[8][3] = {{0, 0, 0},     {0, .5, .5}, {.5, 0, .5}, {.5, .5, 0},
                             {.5, 0, 0},    {0, .5, 0},  {0, 0, .5},  {.5, .5, .5}};
  int k = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int l = 0; l < n; l++)
        for (int s = 0; s < 8; s++) {
          const char *symbol = s < 4 ? "Na" : "Cl";
          std::fprintf(f, "%s%d %s %.6f %.6f %.6f\n", symbol, ++k, symbol, (i + cell[s][0]) / n,
                       (j + cell[s][1]) / n, (l + cell[s][2]) / n);
        }
  ASSERT_EQ(std::fclose(f), 0);
}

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

TEST_F(OutOfMemory, OpenWhoseDrawingDoesNotFitIsRefusedBeforeTheDriverTakesIt) {
  Open(NORIX_DATA_DIR "examples/NaCl.cif", "shown.cif");
  Document *shown = Doc();
  ASSERT_NE(shown, nullptr);
  const unsigned long long atoms = Current()->atomCount_, bonds = Current()->bondCount_;
  const size_t documents = tabs->documents_.size();
  const int pages = static_cast<int>(tabs->GetPageCount());
  const wxString title = frame->GetTitle();
  const std::string large = (dir / "supercell.cif").string();
  WriteSaltSupercell(large, 4);

  bool (*room)(std::size_t) = HasAddressRoom;
  HasAddressRoom = NoRoom;
  roomAsked.clear();
  ErrorLog *log = new ErrorLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  EXPECT_TRUE(frame->OpenFile(wxString::FromUTF8(large), 0));
  // A file whose drawing is no larger than the one on display takes the
  // room of the lists it replaces: nothing is asked, and it opens.
  const std::string copy = (dir / "copy.cif").string();
  fs::copy_file(NORIX_DATA_DIR "examples/NaCl.cif", copy);
  const size_t askedForLarge = roomAsked.size();
  const size_t errorsForLarge = log->errors.size();
  EXPECT_TRUE(frame->OpenFile(wxString::FromUTF8(copy), 0));
  wxLog::SetActiveTarget(old);
  HasAddressRoom = room;

  ASSERT_EQ(askedForLarge, 1u);
  // 512 sites and their bonds, beyond the rock salt on display.
  EXPECT_GT(roomAsked[0], 500 * ListCost::kPerAtom);
  ASSERT_EQ(errorsForLarge, 1u);
  const std::string &message = log->errors[0];
  EXPECT_EQ(message.rfind("Not enough memory to draw the structure of\n", 0), 0u) << message;
  EXPECT_NE(message.find(large), std::string::npos) << message;
  EXPECT_NE(message.find("memory left to the program"), std::string::npos) << message;
  EXPECT_EQ(roomAsked.size(), 1u) << "the file no larger than the one shown asked for room";
  EXPECT_EQ(log->errors.size(), 1u);
  delete log;

  // The refused file took no tab; the copy of the one shown took one.
  EXPECT_EQ(tabs->documents_.size(), documents + 1);
  EXPECT_EQ(static_cast<int>(tabs->GetPageCount()), pages + 1);
  EXPECT_EQ(Current()->atomCount_, atoms);
  EXPECT_EQ(Current()->fileName_, "copy.cif");
  // The structure shown before is there as it was.
  tabs->SetSelection(0);
  Pump(20);
  EXPECT_EQ(Doc(), shown);
  EXPECT_EQ(Current()->atomCount_, atoms);
  EXPECT_EQ(Current()->bondCount_, bonds);
  EXPECT_FALSE(canvas->checkListRoom_);
  // The window goes on: with room, the file refused before opens.
  EXPECT_TRUE(frame->OpenFile(wxString::FromUTF8(large), 0));
  Pump(20);
  EXPECT_EQ(tabs->documents_.size(), documents + 2);
  EXPECT_GT(Current()->atomCount_, 500ull);
  EXPECT_NE(frame->GetTitle(), title);
}
