// The powder-pattern window of a document: the "Calculate" panel, the
// "Conditions" page with the radiation, the "Reflections" page with the
// reflection list and the "Plot " page with the pattern, drawn by the core
// into an OpenGL canvas. At most one per document (tool-window kind 16).
//
// The window never keeps a pointer to a data set: every use looks up data
// set 0 of the document's current scene again, so that an undo that
// replaces the scene (and its data sets) leaves nothing dangling.
#pragma once

#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/panel.h>

#include "base/Vector.h"
#include "core/diffraction/CanvasRect.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/document/DialogBase.h"
#include "core/render/GLContext.h"
#include "gui/tables/ReflectionTableText.h"
#include "gui/common/nxFrame.h"

class DataSet;
class DlgPowder;
class Document;
class Scene;
class nxFileDropTarget;
class nxDataViewSFEditor;
class nxSpinCtrl;
class nxTextCtrl;
class wxAuiNotebook;
class wxButton;
class wxFlexGridSizer;
class wxScrollBar;
class wxScrollEvent;
class wxSpinEvent;
class wxStaticText;

// Data set 0 of the document's current scene, or null.
DataSet *PowderDataSet(Document *document);

// The plot: the core draws data set 0 into the plot rectangle; the canvas
// keeps the visible ranges and changes them by keys, wheel, scroll bars and
// a rubber-band zoom, and shows the pointer read-out in the owner's status
// line.
class CairoCanvas : public wxGLCanvas, public GLContext {
 public:
  CairoCanvas(wxWindow *parent, DlgPowder *owner, Document *document, const int *attributes,
              wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
              const wxSize &size = wxDefaultSize, long style = 0,
              const wxString &name = wxEmptyString);
  ~CairoCanvas() override;

  // OpenGL state and the font; only while shown on screen.
  void InitGL();
  // Releases the font texture while the context can still be made current.
  void ReleaseGL();
  // True when data set 0 of a valid document has observed data.
  bool HasData() const;
  // The whole observed pattern: 2theta from the first to the last point,
  // intensity from 0 to the largest. Nothing without points.
  void ResetView();
  void UpdateScrollBars();
  void SetScrollBars(wxScrollBar *vertical, wxScrollBar *horizontal);

  Document *GetDocument() const { return document_; }
  // The window is going: its document may be freed before the toolkit
  // deletes the window.
  void ForgetDocument() { document_ = nullptr; }
  const CanvasRect &PlotRect() const { return plotRect_; }
  CanvasRect &PlotRect() { return plotRect_; }
  double xMinAll_ = 0, xMaxAll_ = 0, yMinAll_ = 0, yMaxAll_ = 0;

  void OnPaint(wxPaintEvent &event);
  void OnKeyDown(wxKeyEvent &event);
  void OnMouseMotion(wxMouseEvent &event);
  void OnLeftDown(wxMouseEvent &event);
  void OnLeftUp(wxMouseEvent &event);
  void OnLeftDClick(wxMouseEvent &event);
  void OnRightButton(wxMouseEvent &) {}
  void OnMouseWheel(wxMouseEvent &event);
  void OnScrollV(wxScrollEvent &event);
  void OnScrollH(wxScrollEvent &event);
  void OnEraseBackground(wxEraseEvent &) {}

 private:
  wxScrollBar *hScrollBar_ = nullptr;
  wxScrollBar *vScrollBar_ = nullptr;
  DlgPowder *owner_;
  wxGLContext *glContext_ = nullptr;
  Document *document_;
  int dataSetIndex_ = 0;
  bool bandActive_ = false;
  int bandAnchor_[2] = {0, 0};
  int bandRect_[4] = {0, 0, 0, 0};
  CanvasRect plotRect_;

  wxDECLARE_EVENT_TABLE();
};

// The left panel with "Calculate".
class PanelPowder : public wxPanel {
 public:
  enum { ID_CALCULATE = 1604 };
  PanelPowder(DlgPowder *owner, wxWindowID id, const wxPoint &pos, const wxSize &size, long style,
              const wxString &name);
  void OnCalculate(wxCommandEvent &event);
  wxButton *calculateButton_;

 private:
  DlgPowder *owner_;
  wxDECLARE_EVENT_TABLE();
};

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

class DlgPowder : public nxFrame, public DialogBase {
 public:
  enum { kKind = 16 };
  enum {
    ID_IMPORT = 1600,
    ID_EXPORT_DATA = 1601,
    ID_EXPORT_REFLECTIONS = 1602,
    ID_EXPORT_GRAPH = 1603,
    ID_CLOSE = 5001,
    ID_VSCROLL = 1608,
    ID_HSCROLL = 1609
  };
  DlgPowder(Document *document, const wxString &title, const wxPoint &pos, const wxSize &size,
            long style = wxDEFAULT_FRAME_STYLE);
  ~DlgPowder() override;

  bool Show(bool show = true) override;
  // Imports an observed pattern into data set 0; true when it was read.
  bool OpenFile(const wxString &path, int index) override;
  void MakeCurrent() override {}
  void SaveLayoutAndDestroy(int kind, int code) override;
  void OnDocumentChange(unsigned) override {}

  // Computes the pattern of all phases into data set 0, resets the view and
  // refills the reflection list. False when the scene has no phase.
  bool Calculate();

  // The writers behind the three export commands, for a path already
  // chosen (k: the chosen filter of the pattern formats). True when written.
  bool ExportDataTo(const wxString &path, int k);
  bool ExportReflectionTableTo(const wxString &path);
  bool ExportGraphTo(const wxString &path);

  CairoCanvas *GetCanvas() const { return canvas_; }
  PanelReflection *GetReflectionPanel() const { return reflectionPanel_; }
  PanelParameters *GetParametersPanel() const { return parametersPanel_; }
  PanelPowder *GetPowderPanel() const { return powderPanel_; }
  wxAuiNotebook *GetNotebook() const { return notebook_; }

  void OnImportData(wxCommandEvent &event);
  void OnExportData(wxCommandEvent &event);
  void OnExportReflectionTable(wxCommandEvent &event);
  void OnExportGraph(wxCommandEvent &event);
  void OnCloseMenu(wxCommandEvent &event);
  void OnCloseWindow(wxCloseEvent &event);

 private:
  nxFileDropTarget *dropTarget_ = nullptr;
  wxAuiNotebook *notebook_ = nullptr;
  PanelPowder *powderPanel_ = nullptr;
  PanelParameters *parametersPanel_ = nullptr;
  PanelReflection *reflectionPanel_ = nullptr;
  CairoCanvas *canvas_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// The main window's "Powder Diffraction Pattern..." for `document`: without
// a KELMOR program in the preferences it raises the document's powder
// window or opens a new one near `reference`; with one it writes the
// chosen phase as a KELMOR input into the settings folder's "tmp/" and
// starts "KELMOR.sh" from the program folder with the input path, the
// KELMOR path and the viewer path as three separate arguments (no shell).
void OpenPowderPattern(Document *document, wxWindow *reference);

// The input-file name of a KELMOR hand-off for a scene file name: the part
// before the last ".", "powder" when that is empty or the name holds a
// character that cannot go into a path.
std::string KelmorInputName(const std::string &sceneFileName);
