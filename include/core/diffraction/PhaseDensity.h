// Densities on a phase's grid from its model and from structure factors:
// Fourier synthesis, the Patterson map and the model density. The grid is
// the phase's VolData; the reflections are StructureFactor records.
//
// Density modes are 2 kind + radiation: radiation 0 X-rays, 1 neutrons;
// kind 0 Fourier map of F, 1 Patterson (|F|^2), 2 |F|^n F / F000^n,
// 3 |F|^n / F000^(n-1).
#pragma once

#include "base/Vector.h"

class Crystal;
class Element;
class StructureFactor;

// F(000) of the cell: sum of multiplicity x Z x occupancy over the sites
// (electrons), or of multiplicity x b_c x occupancy (fm).
double CalcF000E(const Crystal &phase, const ObjVector<Element> &elements);
double CalcF000N(const Crystal &phase, const ObjVector<Element> &elements);

// Replaces the grid values by the Fourier synthesis of `list` with f000 as
// the (0 0 0) coefficient, in units of F per cubic angstrom, the kind taken
// from `mode`; kinds 2 and 3 ask for the order n through IO::scanf.
// F(-h) is taken as conj F(h) (Friedel's law), except in a list computed
// with anomalous scattering (records marked StructureFactor::ANOMALOUS),
// whose F(-h) is the list's own where it holds -h: the map is then the
// real part of the sum over h and -h.
void FourierSynthesis(Crystal &phase, double f000, ObjVector<StructureFactor> &list, int mode);
// Replaces the grid by its Patterson map.
void CalcPattersonDensity(Crystal &phase);
// The density of the model (electrons or fm per cubic angstrom, by the
// mode) on a grid of spacing `resolution` (angstrom).
void CalcModelDensity(Crystal &phase, const ObjVector<Element> &elements, int mode,
                      float resolution);
// Sets the grid numbers for the resolution and fills `list` with the
// reflections the grid holds (|h_i| <= n_i/2 - 1, first index >= 0).
// Used by the tests only: the reflections of a model-density grid without the density itself.
void CreateReflectionList(Crystal &phase, ObjVector<StructureFactor> &list, float resolution,
                          float dMin, float gMin);
