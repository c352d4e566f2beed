/*
 * Opens the dialog of a given kind for the document on the canvas, or raises the one that the
 * document's dialogs_ slot already holds. The title gets the current scene's file name, and the
 * place and size come from the document's stored layout for that kind. A request without a canvas,
 * a valid kind or a document that is OK does nothing.
 */
#include "gui/DialogFactory.h"

#include <wx/display.h>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/DlgAllProp.h"
#include "gui/DlgBoundary.h"
#include "gui/DlgEdit.h"
#include "gui/DlgLattice.h"
#include "gui/DlgOrient.h"
#include "gui/DlgSBond.h"
#include "gui/DlgSceneProp.h"
#include "gui/MainFrame.h"
#include "gui/PathText.h"
#include "gui/WindowLayout.h"
#include "gui/nxGLCanvas.h"

void OpenDialog(int kind, FrameParts *parts, wxString title) {
  // The range check guards the two arrays of the document that are indexed by kind below.
  if (!parts || !parts->canvas || kind < 0 || kind >= Document::kDialogKinds) return;
  Document *doc = parts->canvas->GetDocument();
  if (!doc || !doc->IsOK()) return;
  if (DialogBase *open = doc->dialogs_[kind]) {
    if (wxWindow *window = dynamic_cast<wxWindow *>(open)) window->Raise();
    return;
  }
  title += " - ";
  title += FromNarrow(doc->GetCurrent()->fileName_);
  const int *layout = doc->dialogLayouts_[kind];
  // The layout holds x, y, width and height in this order.
  wxPoint pos(layout[0], layout[1]);
  const wxSize size(layout[2], layout[3]);
  FitPositionToDisplay(pos, parts->frame);

  wxDialog *dialog = nullptr;
  switch (kind) {
    case DlgEdit::kKind:
      dialog = new DlgEdit(parts, doc, wxID_ANY, title, pos, size, false,
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
      break;
    case DlgAllProp::kKind:
      dialog = new DlgAllProp(parts, wxID_ANY, title, pos, size);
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
    // Leaving here keeps dialog from being null at Show.
    default:
      return;
  }
  dialog->Show();
  // A dialog that still lies on no display is brought back near the top left corner.
  if (wxDisplay::GetFromWindow(dialog) == wxNOT_FOUND) dialog->Move(10, 20);
}
