// Raster image export of the 3D view: the file types, the series names,
// the scale dialog, drawing the scene off
// screen in tiles and writing the picture in the chosen file type.
#pragma once

#include <cstdint>

#include <wx/string.h>

class Scene;
class nxGLCanvas;
class wxImage;
class wxWindow;

namespace rasterexport {

// The file dialog's wildcard; its filter index is the file-type index.
extern const char *const kWildcard;
enum { kTypeCount = 10, kTypeJp2 = 3 };
// The extension of a file-type index ("bmp" .. "tif"), or "" outside 0 to 9.
const char *Extension(int typeIndex);
// The file type to write for the typed `path` with type `chosen` selected,
// and `path` completed with its extension (TypedExportType).
int TypedType(wxString &path, int chosen);
// The largest width and height that a file type can store.
int MaxSide(int typeIndex);

// The series base: `path` without its last "." and what follows when that
// names `ext` (letter case aside, or another usual spelling of it:
// SaveTypeLink::SpellsExtension), else `path` itself.
wxString SeriesBase(const wxString &path, const wxString &ext);

// A tessellation count (sphere stacks or slices, cylinder slices) raised
// for a picture enlarged `scale` times with the settings' increasing factor
// `factor`: count x factor x scale, at most 256.
int RaisedCount(int count, int factor, int scale);

// Asks for the enlargement (1 to 100) in the modal "Export image" dialog;
// closed in any way, the value in the field is taken.
int AskScale(wxWindow *parent);

// The save dialog of the raster exports (3D view and 2D window alike):
// "Export Raster Image" over `parent` with the file types, the type chosen
// last preselected, and the default name of `scene` with that type's
// extension in its default folder. False when it was not closed with OK;
// otherwise the chosen path and file type.
bool AskPath(wxWindow *parent, const Scene *scene, wxString &path, int &typeIndex);

// The picture buffer for a view of `viewWidth` x `viewHeight` pixels
// enlarged `scale` times, to be written as file type `typeIndex`: its size
// is checked against what this machine can hold and what the type can
// store, then it is allocated (std::malloc). Null, reported through Error,
// when it cannot be had; otherwise `width` and `height` are its size.
unsigned char *NewPicture(int viewWidth, int viewHeight, int scale, int typeIndex, int &width,
                          int &height);

// Writes the picture as file type `typeIndex` under `path`
// (SaveRasterImage) and reports a failure (ExportNames): a file that cannot
// be opened as ReportNotWritable says, a write that failed once the file was
// open (a full disk, the file-size limit) as ReportWriteFailed, both naming
// `path`. True when the file was written.
bool WritePicture(int width, int height, unsigned char *rgb, wxImage *image, int typeIndex,
                  const wxString &path);

// Writes `picture` (from NewPicture; taken over and freed) as WritePicture
// does. True when the file was written.
bool SavePicture(unsigned char *picture, int width, int height, int typeIndex, wxString &path);

// Makes the view's context current and reads its viewport size. False
// when the context cannot be made current.
bool ViewportSize(nxGLCanvas *view, int &width, int &height);

// The bytes of a picture `scale` times the viewport in each direction, or
// 0 when it is larger than this machine can hold (more than half of the
// physical memory, or more than the toolkit's image can address).
uint64_t PictureBytes(int viewWidth, int viewHeight, int scale);

}  // namespace rasterexport

// Draws the current scene of `view` into `picture` (3 bytes a pixel, top row
// first), `scale` times the size of the view's viewport in each direction,
// in scale x scale tiles each the size of the viewport, with sphere and
// bond tessellation raised for the enlargement. Everything changed for the
// drawing is restored. False (reported through IO::PrintError) when the
// tile buffer cannot be allocated or the context cannot be used.
bool Render3DOffscreen(nxGLCanvas *view, Scene *scene, unsigned char *picture, int scale);

// Writes the picture in the file type `typeIndex`: BMP, JPEG and PNG through
// the toolkit's `image` (made over `rgb`), EPS, PPM, RAW, SGI RGB, TGA and
// TIFF through WriteBitmapFile, and JPEG 2000 through a temporary BMP named
// `path` + "~", converted and then removed. For JPEG 2000 `path` itself is
// left ending with the "~". True when the file was written.
bool SaveRasterImage(int width, int height, unsigned char *rgb, wxImage *image, int typeIndex,
                     wxString &path);

// What the image export command does once a path and a file type have been
// chosen in its save dialog: remembers the type in the settings, adds the
// type's extension to `chosen` unless it ends with it already (letter case
// aside), asks for the scale, draws the view's current scene at that scale
// and writes it, then says so in a message box over `parent`. Failures are
// reported through Error. True when the file was written.
bool ExportChosenRasterImage(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                             int typeIndex);

// The same for the image series: 60 pictures while the current scene turns
// by 6 degrees about the vertical axis of the view before each, written as
// `chosen` (without the type's extension when it ends with it) followed by
// the three-digit number 001 to 060 and the extension. The turns stay in
// the scene (after a full series it is back where it started). Stops at
// the first picture that cannot be drawn or written; the ones before stay.
// True when all 60 were written.
bool ExportChosenImageSeries(wxWindow *parent, nxGLCanvas &view, const wxString &chosen,
                             int typeIndex);
