// The Edit Data dialog frame: the page container above the button row, and
// Apply, OK and Cancel.
#include "gui/editdata/DlgEdit.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "core/document/Document.h"
#include "gui/view/MainFrame.h"
#include "gui/common/WindowLayout.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

wxBEGIN_EVENT_TABLE(DlgEdit, nxDialog)
  EVT_BUTTON(wxID_APPLY, DlgEdit::OnApply)
  EVT_BUTTON(wxID_CANCEL, DlgEdit::OnCancel)
  EVT_BUTTON(wxID_OK, DlgEdit::OnOK)
wxEND_EVENT_TABLE()

DlgEdit::DlgEdit(FrameParts *parts, Document *doc, wxWindowID id, const wxString &title,
                 const wxPoint &pos, const wxSize &size, bool newData, long style,
                 const wxString &name)
    : nxDialog(parts->canvas, id, title, pos, size, style, name), parts_(parts),
      newData_(newData) {
  document = doc;
  doc->dialogs_[kKind] = this;

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  page_ = new DlgEditPage(this, doc);
  box->Add(page_, 1, wxEXPAND | wxTOP, 10);
  if (newData) {
    // OK and Cancel only; neither is the default button, so Enter in a
    // field confirms nothing.
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxNO_DEFAULT), 0,
             wxALIGN_CENTER | wxALL, 10);
  } else {
    box->Add(CreateButtonRow(this), 0, wxALIGN_CENTER);
  }
  SetSizer(box);
  box->Fit(this);
  const wxSize fitted = GetSize();
  SetSize(std::max(fitted.GetWidth(), size.GetWidth()),
          std::max(fitted.GetHeight(), size.GetHeight()));
}

// However the window goes (its parent destroyed with it, a close that
// bypassed SaveLayoutAndDestroy), the document must not keep pointing at it:
// the dialog factory would raise a dead window.
DlgEdit::~DlgEdit() {
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

void DlgEdit::SelectPage(int index) {
  wxNotebook *book = page_->GetNotebook();
  if (index >= 0 && static_cast<size_t>(index) < book->GetPageCount()) book->SetSelection(index);
}

int DlgEdit::GetSelectedPage() const { return page_->GetNotebook()->GetSelection(); }

bool DlgEdit::Transfer(int buildMode) {
  Document *doc = page_->GetDocument();
  nxGLCanvas *view = parts_->canvas;
  if (!page_->ApplyChanges(buildMode, view)) return false;
  // The edited document comes on display when another tab shows now.
  if (view && view->GetDocument() != doc && parts_->notebook) {
    nxNotebook *tabs = parts_->notebook;
    for (unsigned long i = 0; i < tabs->documents_.size(); i++)
      if (tabs->documents_[i] == doc) {
        tabs->SetSelection(i);
        break;
      }
  }
  if (parts_->sidePanel) parts_->sidePanel->SetDocument(doc);
  return true;
}

void DlgEdit::OnApply(wxCommandEvent &) { Transfer(1); }

void DlgEdit::OnOK(wxCommandEvent &) {
  // A working copy that could not be carried over stays open for the user.
  if (!Transfer(0)) return;
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgEdit::OnCancel(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
