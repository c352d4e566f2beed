// Vector image export of the 3D view: the scene is drawn once more while
// gl2ps captures the drawn points, lines and polygons in OpenGL feedback
// mode, sorts them and writes them as EPS, PDF, PostScript or SVG. Labels
// reach the file as text through the drawing context's vector-text hook.
#pragma once

#include <functional>

#include <wx/string.h>

class nxGLCanvas;
class wxWindow;
class Scene;

// One entry of the vector file-type list (the index is the file-type index
// of the dialog and of the remembered choice in the settings).
struct VectorImageType {
  const char *extension;
  int format;   // gl2ps output format
  int options;  // gl2ps option bits
  float outlineInset;  // pixels the outlines of faces are moved in (WritePicture)
  bool insetAlongAxes;  // the inset taken along each axis (WritePicture)
};
enum { kVectorImageTypeCount = 4 };
extern const VectorImageType kVectorImageTypes[kVectorImageTypeCount];
// The file dialog's wildcard, in the order of the table.
extern const char kVectorImageWildcard[];

// The feedback buffer (in floats) is multiplied by 4 before every capture,
// starting from `initial`, for as long as the drawing overflows it; no
// capture uses more than `largest`.
struct FeedbackBufferSizes {
  int initial = 1048576;
  int largest = 268435456;  // 1 GB of floats
};

// Result of ExportVectorImage besides the gl2ps states (0 success, 4 nothing
// drawn, 5 overflow at the largest buffer, 6 no page begun, ...).
enum { kVectorFileNotWritable = -1, kVectorViewNotDrawable = -2 };

// Writes what `draw` draws into the current OpenGL context, over its whole
// viewport, to `path` in the format of file-type `typeIndex`, with the
// buffer and file rules of ExportVectorImage below. The caller has made the
// context current and set up its projection; `draw` clears and draws one
// plain picture and may be called more than once.
// `progress` (may be empty) is told what the export is doing before each
// drawing of the picture, before it finds what can be seen and before the
// writing.
// With `WhatShows` only what the picture shows is written, in painting
// order (VectorPicture): for drawings with a depth test, as the 3D view's.
// `AsDrawn` leaves the capture, sorting and writing of every primitive to
// gl2ps: for flat drawings painted in their order without one.
using VectorProgress = std::function<void(const wxString &)>;
enum class VectorCapture { AsDrawn, WhatShows };
int CaptureVectorImage(const wxString &path, int typeIndex, const std::function<void()> &draw,
                       const FeedbackBufferSizes &sizes = FeedbackBufferSizes(),
                       const VectorProgress &progress = VectorProgress(),
                       VectorCapture mode = VectorCapture::AsDrawn);

// A progress report that shows its texts in the status bar of the frame
// that holds `window` (nothing when there is none), painted at once; then
// `afterPaint` runs (to make the drawing's OpenGL context current again).
VectorProgress StatusBarProgress(wxWindow *window,
                                 const std::function<void()> &afterPaint = std::function<void()>());

// Writes `scene` as shown in `view` to `path` in the format of file-type
// `typeIndex`. The page is made in memory and written through AtomicWrite
// only when the capture produced one: it replaces `path` whole or not at
// all (a failed export, a full disk, leave any earlier file of that name
// as it was), keeps that file's permissions and a link to it, and a file
// that may not be written is refused. A file that cannot be written (with
// the system's reason), and a picture too large for the largest buffer,
// are reported through Error. During the capture the view's vector-output flag
// is set and balls and bonds are divided for their size in the picture
// (VectorShapes); both are restored after it and the view's lists compiled
// again. Only what the view shows is written (VectorPicture).
// The work is reported through `progress`, by default in the status bar of
// the view's frame.
int ExportVectorImage(nxGLCanvas &view, Scene &scene, const wxString &path, int typeIndex,
                      const FeedbackBufferSizes &sizes = FeedbackBufferSizes(),
                      const VectorProgress &progress = VectorProgress());

// The vector file type to write for the typed `path` with type `chosen`
// selected among the first `count` types of the list, and `path` completed
// with its extension (TypedExportType).
int TypedVectorType(wxString &path, int chosen, int count);

// The save dialog of the vector exports (3D view and 2D window alike):
// "Export Vector Image" over `parent` with `wildcard`, the first `count`
// types of the list, the type chosen last preselected (the first when it
// is not among them), and the default name of `scene` with that type's
// extension in its default folder. False when it was not closed with OK;
// otherwise the chosen path and file type. The dialog is gone on return.
bool AskVectorPath(wxWindow *parent, const Scene *scene, const char *wildcard, int count,
                   wxString &path, int &typeIndex);

// What the export command does once a path and a type have been chosen:
// the type whose extension the typed name ends in is written (else the
// chosen one, with its extension added) and remembered in the settings; the
// view's current scene is exported and, on success, a message box over
// `parent` names the file.
int ExportChosenVectorImage(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                            int typeIndex);
