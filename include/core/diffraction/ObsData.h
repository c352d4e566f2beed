// Observed data of a data set (abstract) and the interface of everything
// that counts observations.
#pragma once

#include <string>
#include <vector>

#include "base/Object.h"
#include "base/Vector.h"

class GLContext;
class PhaseData;
class Reflection;
struct CanvasRect;

class Observations {
 public:
  virtual ~Observations() {}
  virtual unsigned long GetNumObs() = 0;
};

class ObsData : public Object, public Observations {
 public:
  ~ObsData() override {}

  // Adds the profiles of a reflection list to the calculated pattern.
  virtual void Calculate(ObjVector<Reflection> &list, double scale) = 0;
  // Scales the calculated pattern to the observed one (or to `s`), adds the
  // background and forms the difference.
  virtual void ScaleYc(double s) = 0;
  // File-dialog filters of the export layouts, in ExportData's kind order.
  virtual const char *GetExportableExt() = 0;
  virtual int GetNumCanvas() = 0;
  virtual void DrawOnCanvas(ObjVector<PhaseData> &records, std::vector<double> &wavelengths,
                            GLContext &ctx, CanvasRect &rect, int flag) = 0;
  // Reads an observed pattern; `ext` is the lower-case file extension that
  // chooses the layout. 0 on success, -1 when no layout could read it.
  [[nodiscard]] virtual int ImportData(const std::string &path, const char *ext) = 0;
  // Writes the pattern in layout `kind`; 0 on success, -1 when the kind is
  // unknown or the file cannot be written.
  virtual int ExportData(int kind, const std::string &path) = 0;

  // Largest observed intensity (while reading; after a simulation also the
  // target of the scaling, 100 without observed data).
  double iScale_ = 0.0;
  // Largest finite reflection intensity of the last simulation.
  double iMaxRefl_ = 0.0;
  // The last observed pattern read successfully.
  std::string path_;
};
