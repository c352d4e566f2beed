// The plot canvas of the powder-pattern window.
#pragma once

#include <wx/glcanvas.h>

#include "core/diffraction/CanvasRect.h"
#include "core/render/GLContext.h"

class DlgPowder;
class Document;
class wxScrollBar;
class wxScrollEvent;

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
