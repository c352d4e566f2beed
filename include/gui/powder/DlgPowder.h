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

#include "core/document/DialogBase.h"
#include "gui/common/nxFrame.h"
#include "gui/powder/CairoCanvas.h"
#include "gui/powder/PanelParameters.h"
#include "gui/powder/PanelPowder.h"
#include "gui/powder/PanelReflection.h"

class DataSet;
class Document;
class nxFileDropTarget;
class wxAuiNotebook;

// Data set 0 of the document's current scene, or null.
DataSet *PowderDataSet(Document *document);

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
