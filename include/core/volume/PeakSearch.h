// Analyses of a phase's volumetric grid: the integral over the unit cell, the
// search for local maxima (and minima), and the division of the cell among
// the peaks by nearest distance (Voronoi cells on the periodic grid) with the
// amount and volume of each part.
//
// The grid has n[0] x n[1] x n[2] intervals and stores (n[0]+1)(n[1]+1)(n[2]+1)
// float values, a index fastest, the periodic boundary repeated. Every
// analysis visits only the n[0] n[1] n[2] distinct points and wraps
// neighbours periodically.
#pragma once

#include "base/Vector.h"

class Crystal;
class MatrixD;

// A peak record: eight doubles allocated with new[] and owned by the list.
enum PeakEntry {
  kPeakX = 0,           // fractional position x, y, z of the grid point
  kPeakValue = 3,       // the grid value there
  kPeakIntegrated = 4,  // amount inside its Voronoi cell
  kPeakVolume = 5,      // volume of its Voronoi cell (cubic angstrom)
  kPeakWeight = 6,      // distance weight w
  kPeakOffset = 7,      // distance offset o: the distance used is d * w - o
  kPeakRecordSize = 8
};

// The factor that turns value x volume in cubic angstrom into the amount the
// phase's grid values count (electrons for a charge density): 1 for values
// per cubic angstrom, 1 / 0.14818471670150757 for values per cubic bohr
// (VolData::valueUnit_).
double GridAmountFactor(const Crystal &phase);

// result[0] = voxel volume x (sum of the values >= 0), result[1] = voxel
// volume x (sum of the values < 0), the sums in double precision. The voxel
// volume is the cell volume over the number of distinct points.
void Integrate_Data(Crystal &phase, int *n, float *data, double *result);

// Finds the local maxima (with withMinima also the local minima of negative
// values), sorts them by magnitude, integrates the first maxPeaks of them
// (all for maxPeaks <= 0) over their Voronoi cells and prints the table
// through the output hooks. Prints nothing when there is no peak. The
// table's second header row gives the units: peak values per cubic bohr or
// per cubic angstrom as the phase's grid holds them, integrated amounts in
// electrons (GridAmountFactor applied), volumes in cubic angstrom.
void Search_Peak_from_3Ddata(Crystal &phase, int *n, float *data, int maxPeaks,
                             bool withMinima);

// Fills the integrated amount and the volume of the first npeaks peaks, which
// must hold 0 there on entry. subdivision >= 2 splits the voxels on cell
// boundaries into subdivision^3 sub-points; metric 3 compares squared
// distances, any other value plain distances.
void VoronoiIntegration(MatrixD &cellMatrix, int *n, float *data, aryVector<double *> &peaks,
                        int npeaks, int subdivision, int metric);
