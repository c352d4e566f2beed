/*
 * Opens the modeless dialogs that belong to a document, by their kind number. The kind indexes two
 * records of the document: the dialogs now open and the place and size of each. A dialog already
 * open is raised instead of made twice; otherwise the stored layout is fitted to the display, the
 * dialog is built for its kind and shown. The result is not returned, so callers that need the
 * dialog look it up in the document afterwards.
 */
#include "gui/commands/DialogFactory.h"

#include <wx/display.h>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/style/DlgAllProp.h"
#include "gui/tools/DlgArrow.h"
#include "gui/style/DlgBoundary.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/tools/DlgFourier.h"
#include "gui/style/DlgLattice.h"
#include "gui/tools/DlgORFFE.h"
#include "gui/style/DlgOrient.h"
#include "gui/style/DlgSBond.h"
#include "gui/style/DlgSceneProp.h"
#include "gui/tools/DlgStrucFac.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/tools/DlgTransform.h"
#include "gui/slice/nx2DWindow.h"
#include "gui/powder/DlgPowder.h"
#include "gui/view/MainFrame.h"
#include "gui/common/PathText.h"
#include "gui/common/WindowLayout.h"
#include "gui/view/nxGLCanvas.h"

namespace {

// Kinds that share the document's record but are never made here: the
// modal cell transformation, a retired kind, the 2D slice window and the
// powder pattern window have openers of their own, and no kind after the
// structure factors' is a dialog of this factory.
const int kRetiredKind = 4;
bool MadeElsewhere(int kind) {
  return kind == DlgTransform::kKind || kind == kRetiredKind || kind == nx2DWindow::kKind ||
         kind > DlgStrucFac::kKind;
}
// The last test in MadeElsewhere covers the powder window only while its kind is the larger one.
// Renumbering that breaks this stops the build.
static_assert(static_cast<int>(DlgPowder::kKind) > static_cast<int>(DlgStrucFac::kKind),
              "the powder window has its own opener");

}  // namespace

void OpenDialog(int kind, FrameParts *parts, wxString title) {
  // The range check must come before kind is used as an index into dialogs_ and dialogLayouts_.
  if (!parts || !parts->canvas || kind < 0 || kind >= Document::kDialogKinds) return;
  Document *doc = parts->canvas->GetDocument();
  if (!doc || !doc->IsOK()) return;
  // This comes before MadeElsewhere, so a window with an opener of its own is still raised here
  // when it is open. DialogBase is cast across to wxWindow to reach Raise.
  if (DialogBase *open = doc->dialogs_[kind]) {
    if (wxWindow *window = dynamic_cast<wxWindow *>(open)) window->Raise();
    return;
  }
  if (MadeElsewhere(kind)) return;
  title += " - ";
  title += FromNarrow(doc->GetCurrent()->fileName_);
  // The four numbers are x, y, width and height. Only the position is fitted to the display below;
  // the size is used as stored.
  const int *layout = doc->dialogLayouts_[kind];
  wxPoint pos(layout[0], layout[1]);
  const wxSize size(layout[2], layout[3]);
  FitPositionToDisplay(pos, parts->frame);

  wxDialog *dialog = nullptr;
  switch (kind) {
    case DlgEdit::kKind:
      // The false stands where OnNewStructure passes true for its modal New Data dialog.
      dialog = new DlgEdit(parts, doc, wxID_ANY, title, pos, size, false,
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
      break;
    case DlgSymmetryOP::kKind:
      dialog = new DlgSymmetryOP(parts->frame, doc, wxID_ANY, &doc->GetCurrent()->phases_, false,
                                 title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                                 "dialogBox");
      break;
    case DlgFourier::kKind:
      dialog = new DlgFourier(parts, doc, wxID_ANY, title, pos, size,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
      break;
    case DlgStrucFac::kKind:
      dialog = new DlgStrucFac(parts, doc, wxID_ANY, title, pos, size,
                               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
      break;
    case DlgAllProp::kKind:
      dialog = new DlgAllProp(parts, wxID_ANY, title, pos, size);
      break;
    case DlgArrow::kKind:
      dialog = new DlgArrow(parts->canvas, wxID_ANY, title, pos, size, 0, 0);
      break;
    case DlgORFFE::kKind:
      dialog = new DlgORFFE(parts->canvas, wxID_ANY, title, pos, size);
      break;
    case DlgSBond::kKind:
      dialog = new DlgSBond(parts, wxID_ANY, title, pos, size);
      break;
    case DlgLattice::kKind:
      dialog = new DlgLattice(parts, wxID_ANY, title, pos, size);
      break;
    case DlgSceneProp::kKind:
      dialog = new DlgSceneProp(parts->canvas, wxID_ANY, title, pos, size);
      break;
    case DlgOrient::kKind:
      dialog = new DlgOrient(parts->canvas, wxID_ANY, title, pos, size);
      break;
    case DlgBoundary::kKind:
      dialog = new DlgBoundary(parts->canvas, wxID_ANY, title, pos, size);
      break;
    default:
      // A kind without a case leaves before Show, so dialog is never null below the switch.
      return;
  }
  dialog->Show();
  // A dialog whose place lies on no display is moved near the top left corner, where the user can
  // reach it.
  if (wxDisplay::GetFromWindow(dialog) == wxNOT_FOUND) dialog->Move(10, 20);
}
