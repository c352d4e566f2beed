// The table-editor framework: the list model over a core object list, the
// "New", "Delete" and "Clear" buttons and the Delete key with the row they
// leave selected, the header-click sort direction, and the colour cell
// (value round trip, swatch pixels, colour chooser and alpha slider).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "base/Vector.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/tables/nxDataViewEditList.h"

namespace {

// A row object: a number, a packed colour and a count of live rows, so a
// test sees which objects the list let go of.
struct Row : public CloneableObj {
  explicit Row(int v) : value(v) { ++alive; }
  Row(const Row &o) : CloneableObj(o), value(o.value), colour(o.colour) { ++alive; }
  ~Row() override { --alive; }
  Row *Clone(unsigned) override { return new Row(*this); }
  int value;
  long colour = 0x80FF0000;  // blue, alpha 128
  static int alive;
};
int Row::alive = 0;

void GetRowValue(Object *o, void *, wxVariant &v, unsigned, unsigned column) {
  Row *r = static_cast<Row *>(o);
  if (column == 0) v = wxString::Format("%d", r->value);
  else v = r->colour;
}
bool SetRowValue(VectorBase *list, void *, const wxVariant &v, unsigned row, unsigned column) {
  Row *r = static_cast<Row *>((*list)[row]);
  if (column == 0) {
    long n;
    if (!v.GetString().ToLong(&n)) return false;
    r->value = static_cast<int>(n);
  } else {
    r->colour = v.GetLong();
  }
  return true;
}
std::vector<std::pair<int, bool>> gSorts;
void RecordSort(VectorBase *, int column, bool ascending) { gSorts.push_back({column, ascending}); }

// The smallest concrete editor: two columns (the first sortable), no
// detail controls, and a record of every refresh.
class TestEditor : public nxDataViewEditList {
 public:
  TestEditor(wxWindow *parent, const nxListCallbacks *callbacks, CloneableObj *prototype,
             VectorBase *objects)
      : nxDataViewEditList(parent, 77, callbacks, prototype, objects, nullptr) {
    wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
    CreateListControls(77, outer);
    CreateModel(callbacks, 2);
    ctrl_->AppendTextColumn("Value", 0, wxDATAVIEW_CELL_EDITABLE, 80, wxALIGN_LEFT,
                            wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
    ctrl_->AppendColumn(new wxDataViewColumn("Colour", new nxColorRenderer(32, 16, true), 1, 48,
                                             wxALIGN_CENTRE, wxDATAVIEW_COL_RESIZABLE));
    EnableDetails(false);
    SetSizer(outer);
  }
  void EnableDetails(bool enable) override { enabled = enable; }
  void RefreshDetails(int mode) override { modes.push_back(mode); }

  bool enabled = true;
  std::vector<int> modes;
};

class TableEditor : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Row::alive = 0;
    gSorts.clear();
    prototype = new Row(99);
    prototype->AddRef();
  }
  void TearDown() override {
    GuiTest::TearDown();
    list.clear();
    Object::Release(prototype);
    EXPECT_EQ(Row::alive, 0);  // nothing leaked, nothing freed twice
  }
  TestEditor *MakeEditor(int rows, const nxListCallbacks &cb = {GetRowValue, SetRowValue,
                                                                RecordSort, nullptr}) {
    for (int k = 0; k < rows; k++) list.add(new Row(10 + k));
    TestEditor *e = new TestEditor(panel, &cb, prototype, &list);
    wxBoxSizer *s = new wxBoxSizer(wxVERTICAL);
    s->Add(e, 1, wxEXPAND);
    panel->SetSizer(s);
    panel->Layout();
    Pump();
    return e;
  }
  static int Selected(TestEditor *e) { return e->GetSelectedRow(); }
  static int ValueAt(const VectorBase &l, unsigned i) { return static_cast<Row *>(l[i])->value; }
  void Press(wxButton *b) {
    wxCommandEvent click(wxEVT_BUTTON, b->GetId());
    click.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(click);
  }

  Row *prototype = nullptr;
  ObjVector<Row> list;
};

TEST_F(TableEditor, NewAppendsADeepCopyOfThePrototypeAndSelectsIt) {
  TestEditor *e = MakeEditor(0);
  EXPECT_FALSE(e->enabled);
  EXPECT_EQ(e->GetName(), "panel");
  EXPECT_EQ(e->GetCtrl()->GetName(), "dataviewCtrl");
  EXPECT_EQ(e->GetNewButton()->GetLabel(), "New");
  EXPECT_EQ(e->GetDeleteButton()->GetLabel(), "Delete");
  EXPECT_EQ(e->GetClearButton()->GetLabel(), "Clear");
  Press(e->GetNewButton());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(list[0], prototype);
  EXPECT_EQ(list[0]->value, 99);
  EXPECT_EQ(list[0]->GetRefCount(), 1);
  EXPECT_EQ(prototype->GetRefCount(), 1);
  EXPECT_EQ(e->GetModel()->GetCount(), 1u);
  EXPECT_EQ(Selected(e), 0);
  EXPECT_EQ(e->modes, std::vector<int>{3});
  // The new row shows the copy's values.
  wxVariant v;
  e->GetModel()->GetValueByRow(v, 0, 0);
  EXPECT_EQ(v.GetString(), "99");
  SaveScreenshot(frame, "TableEditor_new_row");
}

TEST_F(TableEditor, DeleteLeavesTheRowThatTookThePlaceOrTheNewLastSelected) {
  const struct {
    int rows, select;         // select -1: nothing selected
    int leftSelected;         // -1: no selection afterwards
    std::vector<int> values;  // the list afterwards
  } cases[] = {
      {3, 2, 1, {10, 11}},      // the last row: the new last row
      {3, 0, 0, {11, 12}},      // the first row: its successor, now row 0
      {3, 1, 1, {10, 12}},
      {1, 0, -1, {}},           // the only row: nothing left to select
      {3, -1, -1, {10, 11, 12}},  // nothing selected: nothing changes
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, row " << c.select);
    list.clear();
    panel->DestroyChildren();
    TestEditor *e = MakeEditor(c.rows);
    if (c.select >= 0) e->GetCtrl()->Select(e->GetModel()->GetItem(c.select));
    e->modes.clear();
    Press(e->GetDeleteButton());
    std::vector<int> values;
    for (unsigned k = 0; k < list.size(); k++) values.push_back(ValueAt(list, k));
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(e->GetModel()->GetCount(), list.size());
    EXPECT_EQ(Selected(e), c.leftSelected);
    EXPECT_EQ(e->modes, std::vector<int>{3});
    EXPECT_EQ(Row::alive, static_cast<int>(c.values.size()) + 1);  // + the prototype
  }
}

TEST_F(TableEditor, TheDeleteKeyDeletesTheSelectedRowAsTheButtonDoes) {
  TestEditor *e = MakeEditor(3);
  wxDataViewCtrl *table = e->GetCtrl();
  table->Select(e->GetModel()->GetItem(2));
  table->SetFocus();
  Pump(100);
  e->modes.clear();
  // Another key only passes on.
  wxKeyEvent other(wxEVT_CHAR);
  other.m_keyCode = 'a';
  table->ProcessWindowEvent(other);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(e->modes.empty());

  wxUIActionSimulator sim;
  sim.Char(WXK_DELETE);
  Pump(100);
  if (list.size() == 3u) {
    // No key reached the table through the X server (no window manager to
    // give it the focus): deliver the key as the table would.
    wxKeyEvent del(wxEVT_CHAR);
    del.m_keyCode = WXK_DELETE;
    table->ProcessWindowEvent(del);
  }
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(ValueAt(list, 0), 10);
  EXPECT_EQ(ValueAt(list, 1), 11);
  EXPECT_EQ(Selected(e), 1);
  EXPECT_EQ(e->modes, std::vector<int>{3});
}

TEST_F(TableEditor, ClearOnlyDropsTheListsReferences) {
  TestEditor *e = MakeEditor(3);
  Row *kept = list[1];
  kept->AddRef();  // held elsewhere too, as an undo entry would
  e->modes.clear();
  Press(e->GetClearButton());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(e->GetModel()->GetCount(), 0u);
  EXPECT_EQ(Row::alive, 2);  // the prototype and the row held elsewhere
  EXPECT_EQ(kept->value, 11);
  EXPECT_EQ(kept->GetRefCount(), 1);
  EXPECT_EQ(e->modes, std::vector<int>{3});
  Object::Release(kept);
  // A second Clear on the empty list only refreshes.
  Press(e->GetClearButton());
  EXPECT_EQ(e->modes, (std::vector<int>{3, 3}));
}

TEST_F(TableEditor, WithoutAListCellsStayEmptyAndEditsAreRefused) {
  TestEditor *e = MakeEditor(2);
  e->modes.clear();
  e->SetData(nullptr, nullptr);
  EXPECT_EQ(e->modes, std::vector<int>{1});
  // The row count stays as it was; the callbacks are no longer called.
  EXPECT_EQ(e->GetModel()->GetCount(), 2u);
  wxVariant v;
  e->GetModel()->GetValueByRow(v, 0, 0);
  EXPECT_TRUE(v.IsNull());
  EXPECT_FALSE(e->GetModel()->SetValueByRow(wxVariant("5"), 0, 0));
  EXPECT_EQ(ValueAt(list, 0), 10);
  // "New" and "Delete" have no list to change.
  Press(e->GetNewButton());
  EXPECT_EQ(list.size(), 2u);

  // A model made without a list has no rows.
  nxVirtualListModel *bare = new nxVirtualListModel(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare->GetCount(), 0u);
  EXPECT_EQ(bare->RowCount(), 0u);
  bare->DecRef();

  // Back to a list: its size, and the edits go through.
  ObjVector<Row> other;
  other.add(new Row(5));
  e->SetData(&other, nullptr);
  EXPECT_EQ(e->GetModel()->GetCount(), 1u);
  EXPECT_TRUE(e->GetModel()->SetValueByRow(wxVariant("6"), 0, 0));
  EXPECT_EQ(other[0]->value, 6);
  EXPECT_FALSE(e->GetModel()->SetValueByRow(wxVariant("x"), 0, 0));
  // A row the list no longer has is never handed to the callbacks.
  EXPECT_FALSE(e->GetModel()->SetValueByRow(wxVariant("7"), 4, 0));
  panel->DestroyChildren();  // before `other` goes
}

TEST_F(TableEditor, HeaderClicksPassTheSortDirection) {
  TestEditor *e = MakeEditor(3);
  wxDataViewCtrl *table = e->GetCtrl();
  frame->Raise();
  Pump(200);
  // Real clicks on the header through the X server: the control's own
  // header handling runs as it does for a user.
  wxUIActionSimulator sim;
  auto click = [&](int x) {
    sim.MouseMove(table->ClientToScreen(wxPoint(x, 8)));
    Pump(50);
    sim.MouseClick();
    Pump(150);
  };
  e->modes.clear();
  for (int k = 0; k < 3; k++) click(20);  // "Value", sortable
  // The second click finds the column sorted ascending; the third finds
  // it reversed.
  EXPECT_EQ(gSorts, (std::vector<std::pair<int, bool>>{{0, false}, {0, true}, {0, false}}));
  EXPECT_EQ(e->modes, (std::vector<int>{1, 1, 1}));
  // A column not made sortable never counts as sorted.
  gSorts.clear();
  click(100);  // "Colour"
  click(100);
  EXPECT_EQ(gSorts, (std::vector<std::pair<int, bool>>{{1, false}, {1, false}}));
  SaveScreenshot(frame, "TableEditor_sorted_header");

  // Without a sort function a click does nothing at all.
  panel->DestroyChildren();
  list.clear();
  TestEditor *plain = MakeEditor(2, {GetRowValue, SetRowValue, nullptr, nullptr});
  plain->modes.clear();
  wxDataViewEvent ev(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, plain->GetCtrl(),
                     plain->GetCtrl()->GetColumn(0));
  plain->GetCtrl()->ProcessWindowEvent(ev);
  EXPECT_TRUE(plain->modes.empty());
}

TEST_F(TableEditor, SelectionAndEditEventsRefreshTheDetails) {
  TestEditor *e = MakeEditor(2);
  wxDataViewCtrl *table = e->GetCtrl();
  e->modes.clear();
  const wxDataViewItem item = e->GetModel()->GetItem(1);
  for (wxEventType type : {wxEVT_DATAVIEW_SELECTION_CHANGED, wxEVT_DATAVIEW_ITEM_EDITING_DONE,
                           wxEVT_DATAVIEW_ITEM_VALUE_CHANGED}) {
    wxDataViewEvent ev(type, table, item);
    table->ProcessWindowEvent(ev);
  }
  EXPECT_EQ(e->modes, (std::vector<int>{1, 2, 2}));
  // A table destroyed with a selection in it and a cell being edited
  // (it ends the edit as it goes) calls nothing of the editor, and the list
  // outlives the editor.
  table->Select(item);
  table->EditItem(item, table->GetColumn(0));
  Pump(100);
  panel->DestroyChildren();
  Pump();
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(TableEditor, ColourCellValueRoundTripsAndDrawsTheSwatch) {
  for (long packed : {0L, 0x80FF0000L, 0xFF0102FEL, 0x00FFFFFFL, 0xFFFFFFFFL}) {
    nxColorRenderer r(32, 16, true);
    EXPECT_TRUE(r.SetValue(wxVariant(packed)));
    wxVariant back;
    EXPECT_TRUE(r.GetValue(back));
    EXPECT_EQ(back.GetType(), "long");
    EXPECT_EQ(back.GetLong(), packed) << std::hex << packed;
  }
  nxColorRenderer plain(16, 16, false);
  EXPECT_EQ(plain.parts_, 1);
  EXPECT_EQ(plain.GetSize(), wxSize(16, 16));
  EXPECT_EQ(plain.GetVariantType(), "long");
  EXPECT_EQ(plain.GetMode(), wxDATAVIEW_CELL_ACTIVATABLE);

  // Blue at alpha 128: a pure blue left half, and a checkerboard of blue
  // over grey 153 (76, 76, 204) and over grey 102 (50, 50, 178).
  nxColorRenderer r(32, 16, true);
  r.SetValue(wxVariant(0x80FF0000L));
  wxBitmap bitmap(44, 24, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    r.Render(wxRect(0, 0, 44, 24), &dc, 0);  // swatch 40 x 20 at (2, 2)
  }
  const wxImage img = bitmap.ConvertToImage();
  auto at = [&](int x, int y) {
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
  };
  EXPECT_EQ(at(10, 12), wxColour(0, 0, 255));
  EXPECT_EQ(at(26, 6), wxColour(76, 76, 204));   // light, top left of the right half
  EXPECT_EQ(at(37, 17), wxColour(76, 76, 204));  // light, bottom right
  EXPECT_EQ(at(37, 6), wxColour(50, 50, 178));   // dark, top right
  EXPECT_EQ(at(26, 17), wxColour(50, 50, 178));  // dark, bottom left
  EXPECT_EQ(at(1, 1), wxColour(255, 255, 255));  // the 2-pixel margin stays
  EXPECT_EQ(at(42, 22), wxColour(255, 255, 255));
}

// A colour cell whose chooser answers with a set colour (the native GTK
// chooser reads its answer from its own widget, which a test cannot fill).
class AnsweredColorRenderer : public nxColorRenderer {
 public:
  AnsweredColorRenderer() : nxColorRenderer(32, 16, true) {}
  wxColour answer;
  wxColour asked;

 protected:
  wxColour ChooseColour(const wxColour &initial) override {
    asked = initial;
    return answer;
  }
};

TEST_F(TableEditor, ColourChooserAndAlphaSliderStoreThroughTheModel) {
  TestEditor *e = MakeEditor(1);
  nxVirtualListModel *model = e->GetModel();
  wxDataViewCtrl *table = e->GetCtrl();
  nxColorRenderer *r = static_cast<nxColorRenderer *>(table->GetColumn(1)->GetRenderer());
  const wxDataViewItem item = model->GetItem(0);
  const wxRect cell(0, 0, 48, 20);
  r->SetValue(wxVariant(list[0]->colour));

  // Cancelled: nothing changes and the activation is not handled.
  bool handled = true;
  wxTEST_DIALOG(handled = r->ActivateCell(cell, model, item, 1, nullptr),
                wxExpectDismissableModal<wxColourDialog>(wxID_CANCEL));
  EXPECT_FALSE(handled);
  EXPECT_EQ(list[0]->colour, 0x80FF0000L);

  // Chosen: red, green and blue from the chooser, alpha kept.
  AnsweredColorRenderer *answered = new AnsweredColorRenderer;
  table->AppendColumn(new wxDataViewColumn("Colour 2", answered, 1, 48));
  answered->SetValue(wxVariant(list[0]->colour));
  answered->answer = wxColour(10, 20, 30);
  EXPECT_TRUE(answered->ActivateCell(cell, model, item, 1, nullptr));
  EXPECT_EQ(answered->asked, wxColour(0, 0, 255));
  EXPECT_EQ(list[0]->colour, 0x801E140AL);
  answered->answer = wxColour();  // cancelled
  EXPECT_FALSE(answered->ActivateCell(cell, model, item, 1, nullptr));
  EXPECT_EQ(list[0]->colour, 0x801E140AL);
  Pump();

  // The alpha half opens the slider at the cell's alpha; moving it keeps
  // the colour the cell had when activated.
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.m_x = 30;  // right of the middle of a 32-pixel swatch
  r->SetValue(wxVariant(list[0]->colour));
  EXPECT_TRUE(r->ActivateCell(cell, model, item, 1, &click));
  ASSERT_NE(r->slider_, nullptr);
  EXPECT_EQ(r->slider_->GetName(), "slider");
  EXPECT_EQ(r->slider_->GetValue(), 0x80);
  EXPECT_TRUE(r->popup_->IsShown());
  r->slider_->SetValue(200);
  wxCommandEvent moved(wxEVT_SLIDER, r->slider_->GetId());
  moved.SetInt(200);
  moved.SetEventObject(r->slider_);
  r->slider_->ProcessWindowEvent(moved);
  EXPECT_EQ(list[0]->colour, (200L << 24) | 0x1E140AL);
  SaveScreenshot(frame, "TableEditor_alpha_popup");
  r->popup_->Dismiss();
  Pump();
}

}  // namespace
