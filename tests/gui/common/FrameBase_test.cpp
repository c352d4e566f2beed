// The frame base, dropped files, window placement and the button row.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "GuiTest.h"
#include "gui/common/Events.h"
#include "gui/common/WindowLayout.h"
#include "gui/controls/nxFileDropTarget.h"
#include "gui/common/nxFrame.h"

namespace {

class OpeningFrame : public nxFrame {
 public:
  OpeningFrame(const wxPoint &pos = wxPoint(50, 60), const wxSize &size = wxSize(320, 240))
      : nxFrame(nullptr, wxID_ANY, "opening", pos, size) {}
  bool OpenFile(const wxString &path, int index) override {
    opened.push_back({path.ToStdString(), index});
    return true;
  }
  void MakeCurrent() override {}
  std::vector<std::pair<std::string, int>> opened;
};

using FrameBase = GuiTest;

TEST_F(FrameBase, FrameIsNamedAndPlacedAsAsked) {
  OpeningFrame *f = new OpeningFrame(wxPoint(50, 60), wxSize(320, 240));
  EXPECT_EQ("frame", f->GetName());
  EXPECT_EQ(wxSize(320, 240), f->GetSize());
  f->Show();
  Pump();
  SaveScreenshot(f, "frame_base");
  // Destroy on a top-level window only schedules the deletion; the pumping afterwards lets it
  // happen before the next test starts.
  f->Destroy();
  Pump(10);
}

TEST_F(FrameBase, DroppedFilesOpenInTheDroppedOrderAfterTheDrop) {
  OpeningFrame *f = new OpeningFrame;
  nxFileDropTarget *target = new nxFileDropTarget(f);
  f->SetDropTarget(target);
  f->Show();
  wxArrayString names;
  // The names are deliberately unsorted, so sorting anywhere on the way would change the expected
  // list. Each index is the position in the drop: c.cif gets 0 although a.cif sorts first.
  names.push_back("/data/c.cif");
  names.push_back("/data/a.cif");
  names.push_back("/data/b.vasp");
  EXPECT_TRUE(target->OnDropFiles(10, 10, names));
  EXPECT_TRUE(f->opened.empty());  // queued, not opened inside the drop
  Pump();
  std::vector<std::pair<std::string, int>> expected = {
      {"/data/c.cif", 0}, {"/data/a.cif", 1}, {"/data/b.vasp", 2}};
  EXPECT_EQ(expected, f->opened);
  f->Destroy();
  Pump(10);
}

TEST_F(FrameBase, PositionsOffTheMainWindowsDisplayMoveBelowIt) {
  frame->Move(40, 50);
  Pump();
  // Read back after the move, because a window manager may place the window elsewhere than asked.
  // With (40, 50) granted, a rejected position becomes (40, 66).
  wxPoint reference = frame->GetPosition();
  ASSERT_NE(wxNOT_FOUND, wxDisplay::GetFromWindow(frame));

  wxPoint onScreen(200, 150);
  EXPECT_EQ(0, FitPositionToDisplay(onScreen, frame));
  EXPECT_EQ(wxPoint(200, 150), onScreen);

  wxPoint offScreen(-5000, -5000);
  EXPECT_EQ(1, FitPositionToDisplay(offScreen, frame));
  EXPECT_EQ(wxPoint(reference.x, reference.y + 16), offScreen);

  wxRect screen = wxDisplay(0u).GetGeometry();
  // Only x lies outside here; y = 10 is an ordinary coordinate, so one bad axis is enough to
  // replace both.
  wxPoint beyond(screen.GetRight() + 100, 10);
  EXPECT_EQ(1, FitPositionToDisplay(beyond, frame));
  EXPECT_EQ(wxPoint(reference.x, reference.y + 16), beyond);
}

TEST_F(FrameBase, ButtonRowReadsApplyCancelOK) {
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = CreateButtonRow(panel);
  column->Add(row, 0, wxALIGN_RIGHT);
  panel->SetSizer(column);
  panel->Layout();
  Pump();

  struct Expected {
    const char *label;
    int id;
  };
  const Expected expected[] = {{"&Apply", wxID_APPLY}, {"&Cancel", wxID_CANCEL}, {"&OK", wxID_OK}};
  ASSERT_EQ(5u, row->GetItemCount());  // three buttons and two spacers
  std::vector<wxButton *> buttons;
  // Buttons sit at items 0, 2 and 4, with the spacers at 1 and 3. A spacer has no window, so the
  // cast would give null there.
  for (size_t i = 0; i < row->GetItemCount(); i += 2) {
    wxButton *b = dynamic_cast<wxButton *>(row->GetItem(i)->GetWindow());
    ASSERT_NE(nullptr, b);
    buttons.push_back(b);
  }
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(expected[i].label, buttons[i]->GetLabel());
    EXPECT_EQ(expected[i].id, buttons[i]->GetId());
    EXPECT_EQ("button", buttons[i]->GetName());
    if (i) {
      EXPECT_LT(buttons[i - 1]->GetPosition().x, buttons[i]->GetPosition().x);
    }
  }
  EXPECT_EQ(6, row->GetItem(size_t(1))->GetSize().x);
  // Creation order is the tab order.
  const wxWindowList &children = panel->GetChildren();
  // Must stop the test on a mismatch, since the loop below indexes the three buttons once per
  // child.
  ASSERT_EQ(3u, children.size());
  size_t i = 0;
  for (wxWindow *w : children) EXPECT_EQ(buttons[i++], w);
  SaveScreenshot(frame, "button_row");
}

}  // namespace
