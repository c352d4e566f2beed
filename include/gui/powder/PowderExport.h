// The powder window's file exports: the extension of a chosen file filter,
// the names offered, the tick steps and the one-page PDF graph.
#pragma once

#include <string>

#include <cairo.h>

#include "core/diffraction/CanvasRect.h"

class DataSet;

// The extension of filter `k` of a toolkit filter list ("desc|*.a|desc|*.b"):
// the text after the first "." of the filter's pattern, up to the first ";",
// "|" or "*". Empty when the list has fewer filters.
std::string FilterExtension(const std::string &wildcard, int k);
// `path` with "." + `ext` appended unless its last component already ends
// in that extension (letter case ignored).
std::string WithExtension(const std::string &path, const std::string &ext);
// The name offered for a scene file: empty when it holds a character that
// cannot go into a path, else without its last extension.
std::string OfferedName(const std::string &sceneFileName);
// The first of m * 10^p (m = 1, 2, 2.5, 5, 10; p = pFirst .. pLast) that cuts
// `range` into fewer than `bound` steps; ranges above 100 * 10^p skip p.
double TickStep(double range, int pFirst, int pLast, double bound);

// Draws the pattern of `set` into `cr` inside `rect` (position and size on
// the page, inner margins and visible ranges as on the screen). `yMaxAll`
// is the largest intensity of the whole pattern (it sizes the label column).
void DrawPowderGraph(DataSet &set, cairo_t *cr, CanvasRect &rect, double yMaxAll);
// Writes an A4-landscape PDF of the graph with page margins 25/25/20/20,
// through the atomic write: it replaces `path` whole or not at all. False,
// reported through Error with the system's reason, when the file could not
// be written.
bool ExportPowderGraph(const std::string &path, DataSet &set, const CanvasRect &screen,
                       double yMaxAll);
