// The powder-pattern window's "Conditions" page.
#pragma once

#include <vector>

#include <wx/panel.h>

class Document;
class nxSpinCtrl;
class nxTextCtrl;
class wxFlexGridSizer;
class wxSpinEvent;
class wxStaticText;

// "Conditions": the number of wavelengths, and per wavelength its value in
// angstrom and its relative intensity. Every change goes to the
// experiment of data set 0 at once.
class PanelParameters : public wxPanel {
 public:
  enum { ID_COUNT = 1605, ID_WAVELENGTH = 1606, ID_INTENSITY = 1607 };
  PanelParameters(wxWindow *parent, Document *document, wxWindowID id, const wxPoint &pos,
                  const wxSize &size, long style, const wxString &name);
  void RebuildRows();
  int GetCount() const { return wavelengthCount_; }
  const std::vector<double> &Wavelengths() const { return wavelengths_; }
  const std::vector<double> &Intensities() const { return intensities_; }
  nxSpinCtrl *GetCountSpin() const { return countSpin_; }
  // Field i of the row of `id` (ID_WAVELENGTH or ID_INTENSITY), or null.
  nxTextCtrl *GetField(int id, int i) const;

  void OnCountChanged(wxSpinEvent &event);
  void OnValueChanged(wxCommandEvent &event);

 private:
  Document *document_;
  int dataSetIndex_ = 0;
  wxFlexGridSizer *grid_ = nullptr;
  nxSpinCtrl *countSpin_ = nullptr;
  int wavelengthCount_ = 0;
  std::vector<double> wavelengths_;
  std::vector<double> intensities_;
  std::vector<nxTextCtrl *> fields_[2];
  wxStaticText *rowLabels_[2] = {nullptr, nullptr};
  // What a field that is being taken away writes its last text into.
  double discarded_ = 0.0;
  wxDECLARE_EVENT_TABLE();
};
