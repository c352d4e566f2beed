// The powder-pattern window's "Reflections" page.
#pragma once

#include <wx/panel.h>

#include "base/Vector.h"
#include "core/diffraction/ReflectionPowder.h"
#include "gui/tables/ReflectionTableText.h"

class DataSet;
class Document;
class nxDataViewSFEditor;

// "Reflections": the reflections of all phases of data set 0, by 2theta
// until the user sorts by another column header.
class PanelReflection : public wxPanel {
 public:
  PanelReflection(wxWindow *parent, Document *document, wxWindowID id, const wxPoint &pos,
                  const wxSize &size, long style, const wxString &name);
  ~PanelReflection() override;
  // Takes the reflections of every phase record of `set` (none for null),
  // sorted by 2theta, the strongest shown as 100.
  void Refill(DataSet *set);
  ObjVector<ReflectionPowder> &Reflections() { return reflections_; }
  // The text the table shows in (row, column).
  wxString CellText(unsigned row, unsigned column);
  // The factor that makes the strongest reflection of the last Refill 100.
  double IntensityScale() const;

  nxDataViewSFEditor *editor_ = nullptr;

 private:
  Document *document_;
  ObjVector<ReflectionPowder> reflections_;
  ReflectionPowder prototype_;
};
