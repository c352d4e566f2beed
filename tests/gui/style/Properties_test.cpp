// The Properties dialog in a real main window: opening it from the menu
// items and the side panel's button, the preview switch, OK, Cancel, Save
// as Default and undo, and each page's main controls against what the
// scene holds and what the 3D view draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/sizer.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Element.h"
#include "core/model/ElementData.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeBuild.h"
#include "core/util/IO.h"
#include "gui/style/DefaultButtonRow.h"
#include "gui/style/DlgAllProp.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "ViewPicture.h"
#include "support/OutputCapture.h"

namespace {

// Drives the Properties dialog inside a live frame: a helper puts a value into a control and sends
// the event a user's action would cause, and the test then reads the scene, the undo history or
// the pixels of the 3D view. The fixture builds the frame for each test and puts the process-wide
// default style and the save question's asker back afterwards. A document must be open before the
// dialog is, since the dialog is looked up in the document's own table. Many tests hold a pointer
// to the latest history entry across an edit, to prove that editing leaves recorded objects alone.
const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
const std::string kChgcar = NORIX_TEST_DATA_DIR "volume/grids/CHGCAR";
const std::string kCube = NORIX_TEST_DATA_DIR "volume/grids/field.cube";

// ---- simulated user input: the control changes, then its event goes out
// from the control as the toolkit sends it.

void Click(wxWindow *dialog, int id) {
  // The button is looked up by id below the dialog. A missing one ends only this helper, because a
  // fatal assertion returns from the function it stands in; the calling test carries on.
  wxWindow *button = dialog->FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void Check(wxCheckBox *box, bool on) {
  // SetValue changes the box without sending an event, so the handlers run only because of the
  // event sent by hand. The value goes in first, as a handler may read the control or the event.
  box->SetValue(on);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(on ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxChoice *choice, int item) {
  // Setting the selection from code sends no event either. Both the control and the event's
  // integer carry the item, so a handler that reads one or the other sees the same choice.
  choice->SetSelection(item);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetEventObject(choice);
  event.SetInt(item);
  choice->GetEventHandler()->ProcessEvent(event);
}

void Choose(wxRadioBox *box, int item) {
  box->SetSelection(item);
  wxCommandEvent event(wxEVT_RADIOBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(item);
  box->GetEventHandler()->ProcessEvent(event);
}

void Press(wxRadioButton *button) {
  // SetValue(true) also releases the other buttons of the group, as a real click would, before the
  // handler looks at them.
  button->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
  event.SetEventObject(button);
  event.SetInt(1);
  button->GetEventHandler()->ProcessEvent(event);
}

void Spin(nxSpinCtrl *spin, int value) {
  // The value is set on the control and again as the event's position, so the two agree whichever
  // the handler reads.
  spin->SetValue(value);
  wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
  event.SetEventObject(spin);
  event.SetPosition(value);
  spin->GetEventHandler()->ProcessEvent(event);
}

// Types `text` and leaves the field, which commits it.
void Type(nxTextCtrl *field, const wxString &text) {
  // ChangeValue, unlike SetValue, sends no text event, so the loss of focus is the single signal
  // the field gets and the commit happens once.
  field->ChangeValue(text);
  wxFocusEvent event(wxEVT_KILL_FOCUS, field->GetId());
  event.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(event);
}

// ---- what the 3D view draws

struct Picture {
  // The pixels lie row after row without padding, three bytes each, so rgb holds width x height x
  // 3 bytes. A picture that could not be drawn keeps zero sizes and an empty vector.
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Counts the pixels whose three channel differences add up to more than 24, so slight rounding
  // in the drawing is forgiven: (10,10,10) against (18,18,18) sums to 24 and passes, against
  // (19,18,18) it sums to 25 and counts. Two empty pictures compare as 0, so a test that expects
  // equality should also check that there are pixels.
  long DifferentPixels(const Picture &other) const {
    long n = 0;
    // Pictures of different size give -1, which fails both kinds of check used here, "equal to 0"
    // and "greater than some number".
    if (other.rgb.size() != rgb.size()) return -1;
    for (size_t i = 0; i < rgb.size(); i += 3)
      if (std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
              std::abs(rgb[i + 2] - other.rgb[i + 2]) > 24)
        n++;
    return n;
  }
};

// One full-quality picture of the view, read from the back buffer.
Picture Draw(nxGLCanvas *canvas) {
  Picture p;
  // Without a current context no GL call may be made, so the caller gets the empty picture.
  if (!canvas->MakeContextCurrent()) return p;
  canvas->Render(true);
  // Waits until the drawing commands are carried out before the pixels are fetched.
  glFinish();
  p.width = canvas->width_;
  p.height = canvas->height_;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  glReadBuffer(GL_BACK);
  // GL pads each row to a multiple of four bytes by default. At a width of 101 a row has 303 bytes
  // and would be written as 304, which shifts the rows and runs past the end of the vector; an
  // alignment of 1 packs them tightly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
  return p;
}

void ReadBack(nxGLCanvas *canvas, Picture &p) {
  // Fetches what already stands in the back buffer. The caller must have made the canvas's context
  // current and finished issuing its drawing.
  glFinish();
  p.width = canvas->width_;
  p.height = canvas->height_;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
}

// The full-quality picture as the view draws it when it is idle: in steps,
// from the pieces of the atom and bond lists.
Picture DrawInSteps(nxGLCanvas *canvas) {
  Picture p;
  Scene *scene = canvas->GetCurrentScene();
  if (!scene || !canvas->MakeContextCurrent()) return p;
  // The polygons are sorted and their list compiled before the stepped repaint is set up, so the
  // steps draw from a list that matches the present view.
  scene->Sort_polygon();
  CreatePolyList(*scene, canvas->LineWidthFactor());
  SteppedRepaint steps(*scene, *canvas, false);
  // Step reports true once the picture is complete. Until then the loop calls it again, so the
  // pixels are never read from a half-drawn picture.
  while (!steps.Step(1.0)) {
  }
  ReadBack(canvas, p);
  return p;
}

// The light picture that a large scene shows while it moves, drawn from
// what the atom and bond lists recorded when they were compiled.
Picture DrawLight(nxGLCanvas *canvas) {
  Picture p;
  Scene *scene = canvas->GetCurrentScene();
  if (!scene || !canvas->MakeContextCurrent()) return p;
  // Draws with a coarse ShapeDetail given here, not with the detail the style asks for, so this
  // picture is comparable only with others from this helper.
  RepaintQuick(*scene, *canvas, ShapeDetail{6, 3, 3, 1});
  ReadBack(canvas, p);
  // The detail is restored only after the pixels have been read, and before returning, so that the
  // next full picture does not inherit the coarse shapes.
  RestoreShapeDetail(*scene, *canvas);
  return p;
}

// The view's three pictures: the paint's, the idle pass's and the moving one.
std::vector<Picture> EveryPicture(nxGLCanvas *canvas) {
  // The order matters: index 0 is the paint, 1 the idle pass, 2 the moving picture, and the tests
  // label their failures by these indices. A braced list is evaluated from left to right, so the
  // drawing happens in that order as well.
  return {Draw(canvas), DrawInSteps(canvas), DrawLight(canvas)};
}

unsigned long Triangles(const Scene &scene) { return scene.isosurface_->triangles_.rows(); }

// Fixture with one frame per test. defParam and the save question's asker outlive a test, so
// whatever is changed in them must be saved in SetUp and put back in TearDown, or one test's
// defaults would leak into the next.
class Properties : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    quiet_.reset(new OutputCapture);
    // savedStyle_ is a plain XStyle, so this assignment keeps only that part of defParam. That is
    // why windowFlags_ is saved separately on the next line.
    savedStyle_ = defParam;
    savedFlags_ = defParam.windowFlags_;
    savedAsker_ = SaveQuestionAsker();
    // The flag is cleared before the frame is constructed, so that the frame sees the changed
    // value from the start.
    defParam.windowFlags_ &= ~4;
    // Answers the save question with "no" at once. A real question box would wait for a user and
    // stall the run.
    SaveQuestionAsker() = [](const wxString &, const wxString &) {
      return static_cast<int>(wxNO);
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(50);
  }
  void TearDown() override {
    // The canvas is detached from its document before the notebook's list is emptied, so it is not
    // left drawing a document that the list has let go of.
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    // Destroying a top-level window is deferred to the event loop, so events are pumped until the
    // frame and the Properties dialogs have really gone. The defaults are restored after that,
    // which also overwrites anything the closing windows may have stored in them.
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame) && Dialogs().empty(); });
    // The cast limits the assignment to the XStyle part of defParam; the remaining members keep
    // their values.
    static_cast<XStyle &>(defParam) = savedStyle_;
    defParam.windowFlags_ = savedFlags_;
    SaveQuestionAsker() = savedAsker_;
    quiet_.reset();
  }

  // Finds the Properties dialogs among the top-level windows. A destroyed window stays in that
  // list until the event loop deletes it, so those waiting in wxPendingDelete are left out;
  // otherwise a closed dialog would still count as open.
  static std::vector<DlgAllProp *> Dialogs() {
    std::vector<DlgAllProp *> found;
    for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
      if (DlgAllProp *d = dynamic_cast<DlgAllProp *>(n->GetData()))
        if (!wxPendingDelete.Member(d)) found.push_back(d);
    return found;
  }

  void Command(int id) {
    // Sends the menu event straight to the frame, so no menu has to be opened.
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }
  // Asks the canvas each time, so the answer follows when another file is opened or another
  // document comes to the front. It is null before the first file, and current() must not be
  // called then.
  Document *doc() { return frame->GetCanvas()->GetDocument(); }
  Scene *current() { return doc()->GetCurrent(); }
  // Null when the document has no open Properties dialog, because the cast of an empty slot is
  // null too.
  DlgAllProp *dialogOf(Document *d) {
    return dynamic_cast<DlgAllProp *>(d->dialogs_[DlgAllProp::kKind]);
  }
  void Open(const std::string &path) {
    // A failed assertion leaves only this helper. The test goes on and would then work with a
    // document that is missing or not ready.
    ASSERT_TRUE(frame->OpenFile(path, 0)) << path;
    ASSERT_NE(doc(), nullptr);
    ASSERT_TRUE(doc()->IsOK());
  }
  // Opens the dialog from the menu item of `page` and shows that page.
  DlgAllProp *OpenDialog(int page = DlgAllProp::PAGE_GENERAL) {
    // The page number is added to the first menu id, so the menu ids must be consecutive and in
    // the order of the pages.
    Command(NorixFrame::ID_PROPERTIES_GENERAL + page);
    Pump(30);
    DlgAllProp *d = dialogOf(doc());
    // Fatal assertions need a void function, so a missing dialog is only reported here and null is
    // returned. Tests that use the pointer at length check it themselves.
    EXPECT_NE(d, nullptr);
    return d;
  }
  void Preview(DlgAllProp *d, bool on) { Check(d->previewBox_, on); }
  void Close(DlgAllProp *d, int id) {
    // Waits until no Properties dialog at all is left, not just this one. With dialogs of two
    // documents open it would run into the time limit.
    Click(d, id);
    PumpUntil([] { return Dialogs().empty(); });
  }

  NorixFrame *frame = nullptr;
  std::unique_ptr<OutputCapture> quiet_;

 private:
  XStyle savedStyle_;
  int savedFlags_ = 0;
  SaveAsker savedAsker_;
};

}  // namespace

// ---------------------------------------------------------------- small parts

TEST(MaterialGroup, PercentAndStoredShininess) {
  // The percentage is the stored value divided by 1.28 and rounded to the nearest whole number:
  // 1.0 gives 0.78 and so 1, 0.6 gives 0.47 and so 0. It is not capped at 100, as 128.64 gives
  // 100.5 and so 101.
  struct { float stored; int percent; } table[] = {
      {64.0f, 50}, {128.0f, 100}, {1.0f, 1}, {0.6f, 0}, {128.64f, 101}};
  for (const auto &row : table)
    EXPECT_EQ(nxMaterialTool::PercentOf(row.stored), row.percent) << row.stored;
}

TEST_F(Properties, MaterialGroupStoresBeforeThePageSeesTheEvent) {
  unsigned char colour[4] = {10, 20, 30, 77};
  float shininess = 0.6f;
  nxMaterialTool tool;
  wxPanel *panel = new wxPanel(frame);
  // The tool receives the addresses of colour and shininess and writes through them later. 500 is
  // the id under which the shininess spin sends its events.
  panel->SetSizer(tool.Create(panel, 500, 501, colour, &shininess));
  int seen = 0;
  float atEvent = 0;
  // Command events travel up from the spin to the panel, just as they reach a page. Copying
  // shininess inside the handler shows whether the tool had stored the new value by then; for 37
  // percent that is 37 x 1.28 = 47.36.
  panel->Bind(wxEVT_SPINCTRL, [&](wxSpinEvent &e) {
    seen = e.GetId();
    atEvent = shininess;
  });
  EXPECT_EQ(tool.spin->GetValue(), 1);      // percent 0 shown clamped
  EXPECT_FLOAT_EQ(shininess, 0.6f);          // and not stored until changed
  Spin(tool.spin, 37);
  EXPECT_EQ(seen, 500);
  EXPECT_FLOAT_EQ(atEvent, 37 * 1.28f);
  Spin(tool.spin, 100);
  EXPECT_FLOAT_EQ(shininess, 128.0f);
  Spin(tool.colour.green, 200);
  EXPECT_EQ(colour[1], 200);
  EXPECT_EQ(colour[3], 77);  // the fourth byte is left alone
  // The controls go while the two variables they write to still exist.
  panel->Destroy();
}

TEST(PolyModeStrip, ReleasePicksOneOfTheSixCells) {
  // Each cell is 64 pixels wide, so x / 64 gives the mode: 200 / 64 is 3. Positions outside the
  // strip are held at its ends, so 400, which would give 6, becomes 5, and -10 becomes 0.
  struct { int x, mode; } table[] = {{0, 0}, {63, 0}, {128, 2}, {191, 2}, {192, 3},
                                     {255, 3}, {383, 5}, {400, 5}, {-10, 0}};
  for (const auto &row : table) EXPECT_EQ(PolyModePanel::ModeAt(row.x), row.mode) << row.x;
}

// ---------------------------------------------------------------- the dialog

TEST_F(Properties, MenuItemsAndSidePanelButtonOpenOneDialogPerDocument) {
  Open(kRockSalt);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsShown());
  EXPECT_TRUE(d->GetTitle().StartsWith("Properties - NaCl.cif"));
  EXPECT_EQ(d->GetSelectedPage(), DlgAllProp::PAGE_ATOMS);
  EXPECT_TRUE(d->IsPreview());
  EXPECT_TRUE(d->previewBox_->GetValue());
  EXPECT_EQ(d->GetShown(), current());
  // The dialog's reference for Cancel is the newest undo entry.
  EXPECT_EQ(d->GetCommitted(), doc()->GetLatestHistory());

  // A menu item raises the open dialog and shows its page; the side
  // panel's button leaves the page.
  EXPECT_EQ(OpenDialog(DlgAllProp::PAGE_POLYHEDRA), d);
  EXPECT_EQ(d->GetSelectedPage(), DlgAllProp::PAGE_POLYHEDRA);
  // Uses the button's id and event type, which name no page; hence the selected page must still be
  // the one the menu item chose.
  wxCommandEvent button(wxEVT_BUTTON, wxID_PROPERTIES);
  frame->GetEventHandler()->ProcessEvent(button);
  EXPECT_EQ(dialogOf(doc()), d);
  EXPECT_EQ(d->GetSelectedPage(), DlgAllProp::PAGE_POLYHEDRA);
  EXPECT_EQ(Dialogs().size(), 1u);

  // Every page, kept as a picture to look at.
  const char *names[] = {"general", "atoms", "bonds", "polyhedra", "isosurfaces", "sections"};
  for (int p = 0; p < DlgAllProp::PAGE_COUNT; p++) {
    d->SelectPage(p);
    Pump(30);
    SaveScreenshot(d, std::string("Properties_") + names[p]);
  }
  Close(d, wxID_CANCEL);
  // Closing must empty the document's slot; a stale pointer there would be taken for an open
  // dialog the next time.
  EXPECT_EQ(doc()->dialogs_[DlgAllProp::kKind], nullptr);
}

TEST_F(Properties, OkWithoutChangesRecordsOneUndoEntry) {
  Open(kRockSalt);
  // Opening the dialog must add no entry, and OK adds one even when nothing was edited, so the
  // size grows by exactly one over both.
  const unsigned long before = doc()->GetHistorySize();
  Close(OpenDialog(), wxID_OK);
  EXPECT_EQ(doc()->GetHistorySize(), before + 1);
}

TEST_F(Properties, CancelAfterPreviewRestoresTheLastRecordedState) {
  Open(kRockSalt);
  const unsigned long before = doc()->GetHistorySize();
  Scene *scene = current();
  const unsigned char bond[3] = {scene->style_.bondColour_[0], scene->style_.bondColour_[1],
                                 scene->style_.bondColour_[2]};
  const unsigned char na[3] = {scene->atomTypes_[0]->colour_[0], scene->atomTypes_[0]->colour_[1],
                               scene->atomTypes_[0]->colour_[2]};
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  // Takes 9, or 10 if the colour already is 9, so the new value is sure to differ from the old
  // one.
  Spin(d->atoms_->typeColourRow_.red, na[0] == 9 ? 10 : 9);
  EXPECT_NE(current()->atomTypes_[0]->colour_[0], na[0]);  // drawn at once
  // The bonds page is edited while the atoms page is selected: changes on a hidden page take
  // effect as well, and Cancel has to undo them too.
  Spin(d->bonds_->colourRow_.green, bond[1] == 9 ? 10 : 9);
  EXPECT_NE(current()->style_.bondColour_[1], bond[1]);
  // The undo entry kept its own objects.
  EXPECT_EQ(doc()->GetLatestHistory()->atomTypes_[0]->colour_[0], na[0]);
  Close(d, wxID_CANCEL);
  // Cancel restores the contents of the same Scene object, so pointers to the current scene stay
  // valid.
  EXPECT_EQ(current(), scene);
  EXPECT_EQ(current()->atomTypes_[0]->colour_[0], na[0]);
  EXPECT_EQ(current()->style_.bondColour_[1], bond[1]);
  EXPECT_EQ(doc()->GetHistorySize(), before);
}

TEST_F(Properties, PreviewOffEditsTheCopyAndOkCarriesItIntoTheDocument) {
  Open(kRockSalt);
  const unsigned long before = doc()->GetHistorySize();
  const unsigned char na = current()->atomTypes_[0]->colour_[0];
  const unsigned char newRed = na == 9 ? 10 : 9;
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  // Taken before the preview is switched off, to show first that the private edits leave the view
  // alone and later that OK changes it.
  const Picture shownBefore = Draw(frame->GetCanvas());
  Preview(d, false);
  EXPECT_FALSE(d->IsPreview());
  // With the preview off the pages edit a separate scene, the working one, while the document goes
  // on showing its own.
  EXPECT_NE(d->GetWorking(), d->GetShown());
  EXPECT_EQ(d->atoms_->GetScene(), d->GetWorking());
  Spin(d->atoms_->typeColourRow_.red, newRed);
  // The shape edges are not part of the style's property copy; they must
  // still reach the document at OK.
  const short edges = current()->style_.shapeEdgeMode_;
  // Sets the box to the opposite of the present state, so the edit is a real change whichever way
  // the style starts.
  Check(d->general_->edgesBox_, edges == 0);
  EXPECT_EQ(current()->atomTypes_[0]->colour_[0], na);
  EXPECT_EQ(current()->style_.shapeEdgeMode_, edges);
  EXPECT_EQ(d->GetWorking()->atomTypes_[0]->colour_[0], newRed);
  EXPECT_EQ(Draw(frame->GetCanvas()).DifferentPixels(shownBefore), 0);

  Close(d, wxID_OK);
  EXPECT_EQ(current()->atomTypes_[0]->colour_[0], newRed);
  EXPECT_EQ(current()->style_.shapeEdgeMode_, edges == 0 ? 1 : 0);
  EXPECT_EQ(doc()->GetHistorySize(), before + 1);
  EXPECT_GT(Draw(frame->GetCanvas()).DifferentPixels(shownBefore), 0);
  // One step back must undo both edits together, the element colour and the shape edges, because
  // OK recorded them as a single entry.
  ASSERT_TRUE(doc()->undo(1));
  EXPECT_EQ(current()->atomTypes_[0]->colour_[0], na);
  EXPECT_EQ(current()->style_.shapeEdgeMode_, edges);
}

TEST_F(Properties, PreviewOnAgainShowsTheEditsAndCancelRemovesThem) {
  Open(kRockSalt);
  const float radius = current()->style_.bondRadius_;
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_BONDS);
  Preview(d, false);
  Type(d->bonds_->radiusField_, "0.25");
  EXPECT_FLOAT_EQ(d->GetWorking()->style_.bondRadius_, 0.25f);
  EXPECT_FLOAT_EQ(current()->style_.bondRadius_, radius);
  Preview(d, true);
  EXPECT_TRUE(d->IsPreview());
  EXPECT_FLOAT_EQ(current()->style_.bondRadius_, 0.25f);
  // The radius is kept in the style and also in each bond specification, so the switch back to
  // preview has to bring both into the document.
  for (unsigned long k = 0; k < current()->phases_[0]->bondSpecs_.size(); k++)
    EXPECT_FLOAT_EQ(current()->phases_[0]->bondSpecs_[k]->radius_, 0.25f);
  Close(d, wxID_CANCEL);
  EXPECT_FLOAT_EQ(current()->style_.bondRadius_, radius);
}

TEST_F(Properties, SaveAsDefaultFillsTheDefaultStyleThatTheStyleFileKeeps) {
  Open(kCube);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_SECTIONS);
  Scene *scene = d->GetWorking();
  // A round data range, so that the stored fractions are easy to check: 2 of 0 to 10 is 0.2 and 8
  // is 0.8. The page's two values are set directly and not through its fields, so no clamping
  // comes between.
  scene->dataRange_[0] = 0.0f;
  scene->dataRange_[1] = 10.0f;
  d->sections_->minValue_ = 2.0f;
  d->sections_->maxValue_ = 8.0f;
  Type(d->bonds_->radiusField_, "0.3");
  Click(d, ID_SAVE_AS_DEFAULT);
  EXPECT_TRUE(d->IsShown());
  EXPECT_FLOAT_EQ(defParam.bondRadius_, 0.3f);
  EXPECT_FLOAT_EQ(defParam.sectionLevels_[1], 0.2f);
  EXPECT_FLOAT_EQ(defParam.sectionLevels_[2], 0.8f);

  // Without a data range the fractions the default had stay finite.
  defParam.sectionLevels_[1] = 0.25f;
  // With both ends of the range at 0 a fraction would mean dividing by zero, so Save as Default
  // has to leave the earlier fractions as they are. The 0.25 set above is a mark that tells "kept"
  // from "computed again".
  scene->dataRange_[1] = 0.0f;
  Click(d, ID_SAVE_AS_DEFAULT);
  EXPECT_FLOAT_EQ(defParam.sectionLevels_[1], 0.25f);
  EXPECT_TRUE(std::isfinite(defParam.sectionLevels_[2]));

  // Written at the end of a run, read back by the next start.
  const char *name = "style/properties_test.ini";
  // The name is relative to the preference directory, which is why the removal below puts prefdir
  // in front.
  defParam.save_style(name);
  // A separate object is loaded, so the values can only have come from the file and not from
  // defParam.
  DefaultParam later;
  ASSERT_TRUE(later.load_style(name));
  std::remove((prefdir + name).c_str());
  EXPECT_FLOAT_EQ(later.bondRadius_, 0.3f);
  EXPECT_FLOAT_EQ(later.sectionLevels_[1], 0.25f);
  Close(d, wxID_CANCEL);
}

TEST_F(Properties, ClickingTheDialogBringsItsDocumentBack) {
  Open(kRockSalt);
  Document *first = doc();
  DlgAllProp *d = OpenDialog();
  // Opening the same file again makes a second document and brings it to the front, which leaves
  // the dialog belonging to one that is not shown.
  Open(kRockSalt);
  ASSERT_NE(doc(), first);
  wxActivateEvent activate(wxEVT_ACTIVATE, true, d->GetId());
  activate.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(activate);
  Pump(20);
  EXPECT_EQ(doc(), first);
}

// ---------------------------------------------------------------- pages

TEST_F(Properties, GeneralPageCellOutlineAndCompass) {
  Open(kRockSalt);
  DlgAllProp *d = OpenDialog();
  DlgGeneralPage *g = d->general_;
  // Keeps the file's own outline mode if it has one and otherwise uses 1, so that an outline is
  // there to be switched off.
  const int mode = current()->style_.cellMode_ > 0 ? current()->style_.cellMode_ : 1;
  Choose(g->cellModeBox_, mode);
  // Wide enough to show beside the atoms and bonds that lie on the edges.
  Type(g->cellWidthField_, "1.5*4");
  EXPECT_FLOAT_EQ(current()->style_.cellLineWidth_, 6.0f);
  const Picture withCell = Draw(frame->GetCanvas());
  Choose(g->cellModeBox_, 0);
  EXPECT_EQ(current()->style_.cellMode_, 0);
  EXPECT_FALSE(g->lineStyleBox_->IsEnabled());
  EXPECT_FALSE(g->cellWidthField_->IsEnabled());
  EXPECT_FALSE(g->cellColourRow_.red->IsEnabled());
  EXPECT_GT(Draw(frame->GetCanvas()).DifferentPixels(withCell), 0);
  Choose(g->cellModeBox_, mode);
  EXPECT_TRUE(g->lineStyleBox_->IsEnabled());
  // Returning to the first mode must give the first picture again, which shows that switching the
  // outline off lost neither its width nor its colour.
  EXPECT_EQ(Draw(frame->GetCanvas()).DifferentPixels(withCell), 0);

  // Compass: off, then on again with or without its letters.
  Check(g->axisLabelsBox_, false);
  Check(g->compassBox_, false);
  EXPECT_EQ(current()->style_.compassMode_, 0);
  EXPECT_FALSE(g->axisLabelsBox_->IsEnabled());
  Check(g->compassBox_, true);
  EXPECT_EQ(current()->style_.compassMode_, 2);
  Check(g->axisLabelsBox_, true);
  EXPECT_EQ(current()->style_.compassMode_, 1);
  Close(d, wxID_OK);
}

TEST_F(Properties, AtomsPageRadiiAndStyle) {
  Open(kRockSalt);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  DlgAtomsPage *a = d->atoms_;
  // Held across the edits to show that changing the radii does not reach into the recorded scene.
  Scene *history = doc()->GetLatestHistory();
  const float historyRadius = history->atomTypes_[1]->radius_;
  // NaCl has no displacement ellipsoids to show.
  EXPECT_FALSE(a->ellipsoidsButton_->IsEnabled());
  EXPECT_FALSE(a->probabilitySpin_->IsEnabled());
  EXPECT_FALSE(a->principalBox_->IsEnabled());

  const Picture atomic = Draw(frame->GetCanvas());
  // Item 1 gives each atom type the ionic radius from the element table.
  Choose(a->radiiTypeChoice_, 1);
  for (unsigned long t = 0; t < current()->atomTypes_.size(); t++) {
    const Element &e = *current()->atomTypes_[t];
    EXPECT_FLOAT_EQ(e.radius_, Element::GetData(e.number_)->rIonic_) << e.symbol_;
  }
  EXPECT_FLOAT_EQ(a->typeRadius_, current()->atomTypes_[0]->radius_);
  EXPECT_EQ(current()->style_.radiiType_, 1);
  EXPECT_GT(Draw(frame->GetCanvas()).DifferentPixels(atomic), 0);
  EXPECT_FLOAT_EQ(history->atomTypes_[1]->radius_, historyRadius);

  // Choosing a type shows it and changes nothing.
  Choose(a->atomTypeChoice_, 1);
  EXPECT_FLOAT_EQ(a->typeRadius_, current()->atomTypes_[1]->radius_);
  EXPECT_EQ(a->typeColour_[3], 255);
  Type(a->radiusField_, "0.5");
  EXPECT_FLOAT_EQ(current()->atomTypes_[1]->radius_, 0.5f);
  // A type's radius is copied to its sites as well; here site 1 belongs to type 1.
  EXPECT_FLOAT_EQ(current()->phases_[0]->sites_[1]->radius_, 0.5f);

  Check(a->hideNonBondingBox_, true);
  EXPECT_TRUE(current()->style_.flags_ & XStyle::HideNonBonding);
  Choose(a->labelTypeChoice_, 1);
  EXPECT_TRUE(current()->style_.flags_ & XStyle::LabelSiteNames);
  Spin(a->stacksSpin_, 8);
  EXPECT_EQ(current()->style_.sphereStacks_, 8);
  Close(d, wxID_CANCEL);
  EXPECT_FLOAT_EQ(current()->atomTypes_[1]->radius_, historyRadius);
  EXPECT_FALSE(current()->style_.flags_ & XStyle::HideNonBonding);
}

TEST_F(Properties, AtomsPageSwitchesBetweenBallsAndEllipsoids) {
  Open(kRockSalt);
  // The file has no ellipsoids, so the mark is set by hand. It must come before the dialog opens,
  // because the page decides then which buttons to enable.
  current()->phases_[0]->anisoPresent_ = 1;
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  DlgAtomsPage *a = d->atoms_;
  EXPECT_TRUE(a->ellipsoidsButton_->IsEnabled());
  Press(a->ellipsoidsButton_);
  EXPECT_TRUE(current()->style_.flags_ & XStyle::ShowEllipsoids);
  EXPECT_FALSE(a->radiiTypeChoice_->IsEnabled());
  EXPECT_TRUE(a->principalBox_->IsEnabled());
  // The outline width needs both the ellipsoids and the principal ellipses; with the ellipsoids
  // alone it stays disabled.
  EXPECT_FALSE(a->outlineField_->IsEnabled());
  Check(a->principalBox_, true);
  EXPECT_TRUE(a->outlineField_->IsEnabled());
  EXPECT_EQ(current()->style_.principalEllipses_, 1);
  Press(a->ballsButton_);
  EXPECT_FALSE(current()->style_.flags_ & XStyle::ShowEllipsoids);
  EXPECT_FALSE(a->principalBox_->IsEnabled());
  EXPECT_TRUE(a->radiiTypeChoice_->IsEnabled());
  Close(d, wxID_CANCEL);
}

TEST_F(Properties, BondsPageGivesItsValuesToEverySpecification) {
  Open(kRockSalt);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_BONDS);
  DlgBondsPage *b = d->bonds_;
  Crystal *history = doc()->GetLatestHistory()->phases_[0];
  const int historyStyle = history->bondSpecs_[0]->style_;
  const Picture before = Draw(frame->GetCanvas());
  Choose(b->styleBox_, 4);
  EXPECT_EQ(current()->style_.bondStyle_, 4);
  ASSERT_FALSE(current()->phases_[0]->bondSpecs_.empty());
  for (unsigned long k = 0; k < current()->phases_[0]->bondSpecs_.size(); k++)
    EXPECT_EQ(current()->phases_[0]->bondSpecs_[k]->style_, 4u);
  EXPECT_EQ(history->bondSpecs_[0]->style_, historyStyle);
  EXPECT_GT(Draw(frame->GetCanvas()).DifferentPixels(before), 0);

  // The same radius again changes no specification object.
  const BondSpec *spec = current()->phases_[0]->bondSpecs_[0];
  Type(b->radiusField_, wxString::Format("%g", current()->style_.bondRadius_));
  EXPECT_EQ(current()->phases_[0]->bondSpecs_[0], spec);
  Type(b->radiusField_, "0.2");
  EXPECT_NE(current()->phases_[0]->bondSpecs_[0], spec);
  EXPECT_FLOAT_EQ(current()->phases_[0]->bondSpecs_[0]->radius_, 0.2f);
  Spin(b->stacksSpin_, 1);
  EXPECT_EQ(current()->style_.cylinderStacks_, 1);
  Close(d, wxID_OK);
}

// A bond style chosen on the page shows in every picture of the view as it
// does in a fresh document of the same file whose lists are compiled with
// that style.
TEST_F(Properties, BondStyleEditsShowAsInAFreshDocumentWithThem) {
  Open(kRockSalt);
  nxGLCanvas *canvas = frame->GetCanvas();
  // The pictures before the edit are the control: without them, an edit that never reached the
  // view could pass unnoticed.
  const std::vector<Picture> before = EveryPicture(canvas);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_BONDS);
  Choose(d->bonds_->styleBox_, 0);
  Type(d->bonds_->radiusField_, "0.8");
  // Taken while the dialog is still open, so the preview and the state after OK are each compared
  // with the fresh document.
  const std::vector<Picture> previewed = EveryPicture(canvas);
  Close(d, wxID_OK);
  Pump(30);
  const std::vector<Picture> edited = EveryPicture(canvas);
  SaveViewPicture(canvas, edited[1].rgb, "Properties_bonds_unicolor_after_edit");

  // The same file again, given the style before its lists are compiled
  // afresh.
  Open(kRockSalt);
  current()->UpdateBondsStyle(0);
  current()->UpdateBondsRadius(0.8f);
  // Compiling display lists needs a current context, and the style must be in the scene before
  // that, or the lists would be compiled with the old bonds.
  ASSERT_TRUE(canvas->MakeContextCurrent());
  SetDisplayList(*current(), *canvas);
  ASSERT_FALSE(current()->phases_[0]->bondSpecs_.empty());
  ASSERT_EQ(current()->phases_[0]->bondSpecs_[0]->style_, 0u);
  ASSERT_FLOAT_EQ(current()->phases_[0]->bondSpecs_[0]->radius_, 0.8f);
  const std::vector<Picture> fresh = EveryPicture(canvas);
  SaveViewPicture(canvas, fresh[1].rgb, "Properties_bonds_unicolor_fresh");
  const char *names[3] = {"painted", "idle pass", "moving"};
  for (int k = 0; k < 3; k++) {
    ASSERT_FALSE(fresh[k].rgb.empty());
    // More than 1000 changed pixels prove that the edit is visible in this picture; only then does
    // a difference of 0 from the fresh document say something.
    EXPECT_GT(fresh[k].DifferentPixels(before[k]), 1000) << names[k];
    EXPECT_EQ(previewed[k].DifferentPixels(fresh[k]), 0) << names[k];
    EXPECT_EQ(edited[k].DifferentPixels(fresh[k]), 0) << names[k];
  }
}

// A new element colour turns the bond halves at its atoms too, in every
// picture, as a document whose element table has that colour shows them.
TEST_F(Properties, ElementColourReachesTheBondHalvesInEveryPicture) {
  Open(kRockSalt);
  nxGLCanvas *canvas = frame->GetCanvas();
  ASSERT_EQ(current()->style_.bondStyle_, 1);  // bicolor: the halves take the atoms' colours
  long cl = -1;
  for (unsigned long t = 0; t < current()->atomTypes_.size(); t++)
    if (std::string(current()->atomTypes_[t]->symbol_) == "Cl") cl = static_cast<long>(t);
  ASSERT_GE(cl, 0);
  const std::vector<Picture> before = EveryPicture(canvas);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ATOMS);
  DlgAtomsPage *a = d->atoms_;
  // The type has to be chosen first, because the colour row edits the type that is currently
  // shown.
  Choose(a->atomTypeChoice_, static_cast<int>(cl));
  Spin(a->typeColourRow_.red, 200);
  Spin(a->typeColourRow_.green, 0);
  Spin(a->typeColourRow_.blue, 200);
  Close(d, wxID_OK);
  Pump(30);
  const std::vector<Picture> edited = EveryPicture(canvas);
  SaveViewPicture(canvas, edited[1].rgb, "Properties_atoms_colour_after_edit");

  // The same colour from the element table.
  ElementData *row = nullptr;
  for (unsigned long i = 0; i < Element::dPar.size(); i++)
    if (std::string(Element::dPar[i]->symbol_) == "Cl") row = Element::dPar[i];
  ASSERT_NE(row, nullptr);
  unsigned char kept[3];
  std::memcpy(kept, row->colour_, 3);
  const unsigned char violet[3] = {200, 0, 200};
  // The table holds the violet only while the file is opened, since the atom types take their
  // colours then. The kept colour goes back straight afterwards, also if opening fails, so later
  // tests find the table unchanged.
  std::memcpy(row->colour_, violet, 3);
  Open(kRockSalt);
  std::memcpy(row->colour_, kept, 3);
  const std::vector<Picture> fresh = EveryPicture(canvas);
  const char *names[3] = {"painted", "idle pass", "moving"};
  for (int k = 0; k < 3; k++) {
    ASSERT_FALSE(fresh[k].rgb.empty());
    EXPECT_GT(fresh[k].DifferentPixels(before[k]), 1000) << names[k];
    EXPECT_EQ(edited[k].DifferentPixels(fresh[k]), 0) << names[k];
  }
}

TEST_F(Properties, PolyhedralModelDrawsPolyhedraAndTheStripChangesTheirStyle) {
  // The shipped style's polyhedral model draws polyhedra.
  EXPECT_NE(defParam.polyhedronStyle_, 0);
  // Both values are excluded so that a polyhedral model started from the defaults does show
  // polyhedra; style 0 is the one used below for a view without them.
  EXPECT_NE(defParam.polyhedronStyle_, 5);
  Open(kRockSalt);
  current()->style_.modelKind_ = 2;
  nxGLCanvas *canvas = frame->GetCanvas();
  // The build is given the canvas, so its context is made current first.
  canvas->MakeContextCurrent();
  current()->Build(canvas, 1);
  ASSERT_GT(current()->polyhedra_.size(), 0u);
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_POLYHEDRA);
  DlgPolyPage *p = d->poly_;
  EXPECT_TRUE(p->IsEnabled());
  ASSERT_EQ(p->centralChoice_->GetCount(), 1u);
  EXPECT_EQ(p->centralChoice_->GetString(0), "Na");

  // Imitates a mouse release on the strip. Only x decides the cell; y is an arbitrary point within
  // it.
  auto release = [&](int x) {
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.m_x = x;
    up.m_y = 10;
    up.SetEventObject(p->modePanel_);
    p->modePanel_->GetEventHandler()->ProcessEvent(up);
  };
  release(10);
  EXPECT_EQ(current()->style_.polyhedronStyle_, 0);
  const Picture none = Draw(canvas);
  // 200 / 64 is 3, so the fourth cell is chosen and its mark starts at 3 x 64 = 192.
  release(200);
  EXPECT_EQ(current()->style_.polyhedronStyle_, 3);
  EXPECT_EQ(p->modePanel_->markX_, 192);
  const Picture style3 = Draw(canvas);
  EXPECT_GT(style3.DifferentPixels(none), 500);

  // Opacity keeps the colour row's colour and shows the new alpha.
  const unsigned char red = p->planeColour_[0];
  Spin(p->opacitySpin_, 255);
  EXPECT_EQ(current()->style_.polyColour_[3], 255);
  EXPECT_EQ(p->planeColour_[3], 255);
  EXPECT_EQ(p->planeColour_[0], red);
  // The green value is chosen to differ from the present one, so that a change in the picture can
  // be expected.
  Spin(p->planeColourRow_.green, p->planeColour_[1] == 9 ? 10 : 9);
  // The choice lists only the central atoms, so its item number is not an index into atomTypes_;
  // centralTypes_ translates one into the other.
  const int na = p->centralTypes_[0];
  EXPECT_EQ(current()->atomTypes_[na]->polyColour_[1], p->planeColour_[1]);
  EXPECT_GT(Draw(canvas).DifferentPixels(style3), 0);

  Check(p->edgesBox_, false);
  EXPECT_EQ(current()->style_.polyEdgeMode_, 0);
  EXPECT_FALSE(p->edgeWidthField_->IsEnabled());
  Close(d, wxID_OK);
  EXPECT_EQ(doc()->GetLatestHistory()->style_.polyhedronStyle_, 3);
}

TEST_F(Properties, PagesWithoutTheirObjectsAreDisabled) {
  Open(kRockSalt);
  DlgAllProp *d = OpenDialog();
  EXPECT_FALSE(d->isosurf_->IsEnabled());   // no volumetric data
  EXPECT_FALSE(d->sections_->IsEnabled());
  EXPECT_TRUE(d->atoms_->IsEnabled());
  Close(d, wxID_CANCEL);
}

TEST_F(Properties, IsosurfaceLevelAboveTheDataIsMendedOnThePage) {
  Open(kChgcar);
  Scene *scene = current();
  // A level above every value of the grid: nothing is drawn.
  IsoLevel *high = new IsoLevel(*scene->style_.isoLevels_[0]);
  // Twice the larger magnitude of the two ends lies beyond the data on both the positive and the
  // negative side.
  high->level_ = 2.0f * std::max(std::fabs(scene->dataRange_[0]), std::fabs(scene->dataRange_[1]));
  scene->style_.isoLevels_.clear();
  scene->style_.isoLevels_.add(high);
  create_isosurface(*scene);
  ASSERT_EQ(Triangles(*scene), 0u);
  // Records the empty surface, so the entry taken next holds this level object and can be compared
  // after the page has edited it.
  doc()->PushHistory(0);
  Scene *history = doc()->GetLatestHistory();

  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ISOSURFACES);
  DlgIsosurfPage *page = d->isosurf_;
  ASSERT_TRUE(page->IsEnabled());
  nxDataViewIsoEditor *editor = page->editor_;
  // The editor is used only once its page is really on the screen, as the list may not take a
  // selection before.
  ASSERT_TRUE(PumpUntil([&] { return editor->IsShownOnScreen(); }));
  EXPECT_FALSE(editor->levelField_->IsEnabled());  // nothing selected yet

  // "New" at first appends the template: 1.0, both sides.
  wxCommandEvent none;
  editor->AddItem(none);
  ASSERT_EQ(current()->style_.isoLevels_.size(), 2u);
  EXPECT_FLOAT_EQ(current()->style_.isoLevels_[1]->level_, 1.0f);
  EXPECT_EQ(current()->style_.isoLevels_[1]->sides_, IsoLevel::BOTH_SIDES);

  editor->GetCtrl()->Select(editor->GetModel()->GetItem(0));
  // The row was selected from code, so the detail fields are told explicitly to take it up.
  editor->RefreshDetails(nxDataViewEditList::REFRESH_SELECTION);
  ASSERT_TRUE(editor->levelField_->IsEnabled());
  EXPECT_FLOAT_EQ(page->template_.level_, high->level_);
  // Picks a level inside the data. A range of -1 to 3 gives 1; one such as -2 to 2 has its middle
  // at 0, which is no useful level, so half the maximum, 1, is taken.
  const float middle = 0.5f * (scene->dataRange_[0] + scene->dataRange_[1]);
  const float level = std::fabs(middle) > 0 ? std::fabs(middle) : 0.5f * scene->dataRange_[1];
  Type(editor->levelField_, wxString::Format("%g", level));
  // The text carries six significant digits, so the tolerance is relative to the level.
  EXPECT_NEAR(current()->style_.isoLevels_[0]->level_, level, 1e-5f * level);
  EXPECT_GT(Triangles(*current()), 0u);
  // The undo entry keeps its level object and value.
  EXPECT_FLOAT_EQ(history->style_.isoLevels_[0]->level_, high->level_);
  SaveScreenshot(d, "Properties_isosurfaces_chgcar");
  Close(d, wxID_OK);
  EXPECT_EQ(doc()->GetLatestHistory()->style_.isoLevels_.size(), 2u);
}

TEST_F(Properties, IsosurfaceSaturationValuesAndPercentages) {
  Open(kCube);
  // The drawing order the style holds survives the page's other edits.
  current()->style_.flags_ |= XStyle::ReverseSurfaceOrder;
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_ISOSURFACES);
  DlgIsosurfPage *p = d->isosurf_;
  EXPECT_TRUE(p->frontToBackBox_->GetValue());
  // With the preview off the copy keeps the colouring range given here (a
  // preview recomputes it from the grid).
  Preview(d, false);
  Scene *working = d->GetWorking();
  working->textureColourRange_[0] = 0.0f;
  working->textureColourRange_[1] = 200.0f;
  // The upper percentage is raised to 100 first, so that it does not hold back the lower one. With
  // a range of 0 to 200, 25 percent then is 50 and is stored as the fraction 0.25.
  Type(p->maxPercentField_, "100");
  Type(p->minPercentField_, "25");
  EXPECT_FLOAT_EQ(p->minValue_, 50.0f);
  EXPECT_FLOAT_EQ(working->style_.textureLevels_[0], 0.25f);
  Type(p->minPercentField_, "120");  // above the upper one
  EXPECT_FLOAT_EQ(p->minPercent_, 100.0f);
  EXPECT_FLOAT_EQ(p->minValue_, 200.0f);
  Type(p->minPercentField_, "10");
  // The lower limit is 10 percent of 200, which is 20. A maximum of 5 is raised to that, so value,
  // percentage and stored fraction become 20, 10 and 0.1.
  Type(p->maxValueField_, "5");  // below the lower value (20)
  EXPECT_FLOAT_EQ(p->maxValue_, 20.0f);
  EXPECT_FLOAT_EQ(p->maxPercent_, 10.0f);
  EXPECT_FLOAT_EQ(working->style_.textureLevels_[1], 0.1f);
  Check(p->inverseBox_, true);
  EXPECT_EQ(working->style_.textureMode_, -1);  // the byte 255
  Check(p->inverseBox_, false);
  EXPECT_EQ(working->style_.textureMode_, 1);
  EXPECT_TRUE(working->style_.flags_ & XStyle::ReverseSurfaceOrder);
  // Without a colouring range the percentage stays as it was.
  working->textureColourRange_[1] = 0.0f;
  Type(p->maxValueField_, "7");
  EXPECT_TRUE(std::isfinite(p->maxPercent_));
  EXPECT_TRUE(std::isfinite(working->style_.textureLevels_[1]));
  Close(d, wxID_CANCEL);
}

TEST_F(Properties, SectionLevelsOpacityAndCutoff) {
  Open(kCube);
  Scene *scene = current();
  scene->dataRange_[0] = -2.0f;
  scene->dataRange_[1] = 4.0f;
  scene->isoSignMode_ = 0;
  scene->style_.sectionFlags_ &= ~1;
  scene->style_.sectionLevels_[1] = -2.0f;
  scene->style_.sectionLevels_[2] = 4.0f;
  // A low isosurface level, so that the faces of the range carry sections.
  IsoLevel *low = new IsoLevel(*scene->style_.isoLevels_[0]);
  low->level_ = 1e-6f;
  scene->style_.isoLevels_.replace(0, low);
  // The sections are made before the entry is pushed, so that the entry holds the faces whose
  // colours and alpha are watched below.
  Create_Slices(*scene, -1, -1);
  doc()->PushHistory(0);
  Scene *history = doc()->GetLatestHistory();
  const Slice *historyFace = history->phases_[0]->boundarySections_[0];
  const unsigned char historyAlpha = historyFace->colour_[3];
  // A copy of the values. Comparing through historyFace alone would not reveal a change made in
  // place.
  const std::vector<float> historyColours = historyFace->texCoords_;
  ASSERT_FALSE(historyColours.empty());
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_SECTIONS);
  DlgSectionPage *s = d->sections_;
  ASSERT_TRUE(s->IsEnabled());
  Type(s->maxValueField_, "2");
  // 2 lies 4 above the lower end of a range 6 wide: 4 / 6 is 66.67 percent.
  EXPECT_NEAR(s->maxPercent_, 66.6667f, 1e-3);
  EXPECT_FLOAT_EQ(current()->style_.sectionLevels_[2], 2.0f);
  // The sections were coloured again on copies: the undo entry's stay.
  EXPECT_NE(current()->phases_[0]->boundarySections_[0]->texCoords_, historyColours);
  EXPECT_EQ(historyFace->texCoords_, historyColours);
  Check(s->absoluteBox_, true);
  Type(s->maxPercentField_, "50");
  // With absolute values the range -2 to 4 becomes 0 to 4, so 50 percent is 2.
  EXPECT_FLOAT_EQ(s->maxValue_, 2.0f);
  Type(s->minValueField_, "-1");
  EXPECT_FLOAT_EQ(s->minValue_, 0.0f);  // absolute values are not negative
  EXPECT_FLOAT_EQ(s->minPercent_, 0.0f);
  Type(s->minValueField_, "3");  // above the maximum
  EXPECT_FLOAT_EQ(s->minValue_, 2.0f);

  // The cutoff is held between 0 and the largest magnitude of the data: 9 becomes 4 and -1 becomes
  // 0.
  Type(s->cutoffField_, "9");
  EXPECT_FLOAT_EQ(current()->style_.sectionLevels_[0], 4.0f);
  Type(s->cutoffField_, "-1");
  EXPECT_FLOAT_EQ(current()->style_.sectionLevels_[0], 0.0f);

  Choose(s->schemeChoice_, 3);  // "Y-M-C"
  // The mask 0x18 picks out the two bits that the colour scheme uses, 8 and 16; sectionMode_ holds
  // the direction as -1 or 1.
  EXPECT_EQ(current()->style_.sectionFlags_ & 0x18, 8);
  EXPECT_EQ(current()->style_.sectionMode_, -1);
  Choose(s->schemeChoice_, 4);  // "Gray scale"
  EXPECT_EQ(current()->style_.sectionFlags_ & 0x18, 16);
  EXPECT_EQ(current()->style_.sectionMode_, 1);

  // The percentage is scaled to a byte and rounded: 50 x 2.55 is 127.5 and gives 128.
  struct { int percent; int alpha; } table[] = {{50, 128}, {100, 255}, {0, 0}};
  for (const auto &row : table) {
    Spin(s->opacitySpin_, row.percent);
    for (unsigned long k = 0; k < current()->phases_[0]->boundarySections_.size(); k++)
      EXPECT_EQ(current()->phases_[0]->boundarySections_[k]->colour_[3], row.alpha);
  }
  SaveScreenshot(d, "Properties_sections_data");
  // The entry must still hold the same face with its old alpha, so the opacity was changed on
  // copies.
  EXPECT_EQ(history->phases_[0]->boundarySections_[0], historyFace);
  EXPECT_EQ(historyFace->colour_[3], historyAlpha);
  Close(d, wxID_CANCEL);
}

TEST_F(Properties, AllNegativeDataSwapLevelsWhenAbsoluteValuesChange) {
  Open(kCube);
  Scene *scene = current();
  // All values are negative, so taking magnitudes reverses their order: the levels -6 and -4
  // become 6 and 4, and the two have to change places for the minimum to stay below the maximum.
  scene->dataRange_[0] = -8.0f;
  scene->dataRange_[1] = -2.0f;
  scene->isoSignMode_ = 2;
  scene->style_.sectionFlags_ &= ~1;
  scene->style_.sectionLevels_[1] = -6.0f;
  scene->style_.sectionLevels_[2] = -4.0f;
  DlgAllProp *d = OpenDialog(DlgAllProp::PAGE_SECTIONS);
  DlgSectionPage *s = d->sections_;
  const float lowPercent = s->minPercent_, highPercent = s->maxPercent_;
  Check(s->absoluteBox_, true);
  EXPECT_FLOAT_EQ(s->minValue_, 4.0f);
  EXPECT_FLOAT_EQ(s->maxValue_, 6.0f);
  EXPECT_FLOAT_EQ(s->minPercent_, 100.0f - lowPercent);
  EXPECT_FLOAT_EQ(s->maxPercent_, 100.0f - highPercent);
  Close(d, wxID_CANCEL);
}
