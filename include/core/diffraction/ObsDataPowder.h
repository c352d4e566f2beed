// An observed and calculated powder pattern: one value per 2theta point in
// each array, the readers of measured patterns and the writers of the
// pattern as text.
//
// The observed intensities are empty (a pure simulation) or have one value
// per point; the difference has one value per point only when observed
// intensities exist.
#pragma once

#include <cstdio>

#include "core/diffraction/ObsData.h"

class ObsDataPowder : public ObsData {
 public:
  unsigned long GetNumObs() override { return x_.size(); }

  void Calculate(ObjVector<Reflection> &list, double scale) override;
  void ScaleYc(double s) override;
  const char *GetExportableExt() override { return exportExt; }
  int GetNumCanvas() override { return 1; }
  // Axes, tick labels, curves and reflection markers (drawing layer).
  void DrawOnCanvas(ObjVector<PhaseData> &records, std::vector<double> &wavelengths,
                    GLContext &ctx, CanvasRect &rect, int flag) override;
  [[nodiscard]] int ImportData(const std::string &path, const char *ext) override;
  int ExportData(int kind, const std::string &path) override;

  // Lays out the points: those of the observed pattern when there is one,
  // else x0, x0 + step, ... below x1; zeroes the calculated pattern, the
  // background and the difference and sets the correction factors to 1.
  // A range that gives no valid count (x1 <= x0, step <= 0 or not finite,
  // or more than kMaxPoints points) gives no points.
  void ResetData(double x0, double x1, double step);
  // Index of the point just below x (binary search over the points).
  unsigned FindIndex(double x) const;

  // The readers. Each returns 0 when it read the file to its end (with or
  // without points), -1 when the file cannot be opened or is not of its
  // layout.
  [[nodiscard]] int ImportDataASC(const std::string &path);
  [[nodiscard]] int ImportDataCIF(const std::string &path);
  [[nodiscard]] int ImportDataPtn(const std::string &path);
  [[nodiscard]] int ImportDataRAS(const std::string &path);
  [[nodiscard]] int ImportDataXY(const std::string &path);
  // The same over an open stream, read from where it stands on; the caller
  // keeps and closes it.
  [[nodiscard]] int ImportDataASC(FILE *file);
  [[nodiscard]] int ImportDataCIF(FILE *file);
  [[nodiscard]] int ImportDataPtn(FILE *file);
  [[nodiscard]] int ImportDataRAS(FILE *file);
  [[nodiscard]] int ImportDataXY(FILE *file);

  // The writers: "GENERAL$" and the point count, then one line per point
  // (int), or the lines alone (xy). Observed intensities are written when
  // there are any, else calculated plus background and the background.
  int ExportDataINT(const std::string &path);
  int ExportDataXY(const std::string &path);

  static const char *const exportExt;
  static const unsigned long kMaxPoints = 100000000UL;

  std::vector<double> x_;     // 2theta, degrees, ascending
  std::vector<double> diff_;  // observed - calculated
  std::vector<double> obs_;   // observed intensities
  std::vector<double> calc_;  // calculated intensities (with the background)
  std::vector<double> corr_;  // product of the corrections' per-point factors
  std::vector<double> bkg_;   // background

 private:
  // Empties the points, observed intensities and background and the scale.
  void StartReading();
  void AddObserved(double x, double y);
  int Export(const std::string &path, bool header);
};
