// The "2D Data Display" window of a document: the control panel on the
// left, the map canvas on the right, the view commands in a tool bar and
// the value read-out in the status line. At most one per document (tool-
// window kind 12); it exports the slice as a text table, a raster image or
// a vector image (EPS, PDF or PostScript).
#pragma once

#include <wx/frame.h>

#include "core/document/DialogBase.h"

class Document;
class Scene;
class nx2DCanvas;
class nx2DPanel;
class nxTextCtrl;

class nx2DWindow : public wxFrame, public DialogBase {
 public:
  enum {
    kKind = 12,
    ID_EXPORT_DATA = 80,
    ID_EXPORT_RASTER = 81,
    ID_EXPORT_VECTOR = 82,
    ID_ROTATE_FIRST = 83,  // -x, +x, -y, +y, -z, +z
    ID_ROTATE_LAST = 88,
    ID_TRANSLATE_UP = 89,
    ID_TRANSLATE_DOWN = 90,
    ID_TRANSLATE_LEFT = 91,
    ID_TRANSLATE_RIGHT = 92,
    ID_FIT = 93,
  };

  // Registers itself as the document's window of kind 12; the canvas takes
  // a counted reference to the document's current scene.
  nx2DWindow(wxWindow *owner, Document *document, const wxString &title, const wxPoint &pos,
             const wxSize &size, long style);
  ~nx2DWindow() override;

  bool Show(bool show = true) override;
  void SaveLayoutAndDestroy(int kind, int code) override;
  void OnDocumentChange(unsigned) override {}

  nx2DCanvas *GetCanvas() const { return canvas_; }
  nx2DPanel *GetPanel() const { return panel_; }
  Document *GetDocument() const { return document_; }

  // The exports with the path (and for images the file type and scale)
  // already chosen, as the menu commands do after their dialogs. Each
  // reports its failure and returns false; the image export adds the file
  // type's extension as the command does.
  bool ExportDataTo(const wxString &path);
  bool ExportRasterTo(const wxString &chosen, int typeIndex, int scale);
  // The vector image of type 0 (EPS), 1 (PDF) or 2 (PostScript): one plain
  // drawing of the map captured by gl2ps. The gl2ps state (GL2PS_SUCCESS
  // when a page was written), or a negative value when nothing could be.
  int ExportVectorTo(const wxString &chosen, int typeIndex);

  void OnExportData(wxCommandEvent &event);
  void OnExportRaster(wxCommandEvent &event);
  void OnExportVector(wxCommandEvent &event);
  void OnCloseMenu(wxCommandEvent &event);
  void OnZoom(wxCommandEvent &event);
  void OnFit(wxCommandEvent &event);
  void OnRotate(wxCommandEvent &event);
  void OnTranslate(wxCommandEvent &event);
  void OnMenuOpen(wxMenuEvent &event);
  void OnBirdsEye(wxCommandEvent &event);
  void OnCloseWindow(wxCloseEvent &event);

 private:
  void EnableRotateTools(bool on);

  nx2DPanel *panel_ = nullptr;
  nx2DCanvas *canvas_ = nullptr;
  wxWindow *owner_;
  Document *document_;
  bool texturesMade_ = false;

  wxDECLARE_EVENT_TABLE();
};

// The main window's "2D Data Display..." command: raises the document's
// open 2D window, or makes one titled after the current scene at the
// document's remembered rectangle and shows it. Nothing without a valid
// document.
void Open2DDataDisplay(Document *document, wxWindow *owner);
