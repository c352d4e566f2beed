// Utilities > "Site Potentials and Madelung Energy..." (the outside
// lattice-energy program TORVE, run on an input file written from the
// chosen phase; its output text is printed) and the model densities:
// electron or nuclear densities of the structure model, their Patterson
// maps, and the Patterson map of a phase's volumetric data, computed into
// the phase's grid and recorded as one undo step.
#pragma once

#include <string>

class NorixFrame;
class Scene;

// The base name of the files exchanged with TORVE: the scene's file name
// without its extension, "torve" when that is empty or holds a character
// that is not safe in a file name.
std::string TorveBaseName(const Scene *scene);

// Writes prefdir "tmp/<base>.pme" for the chosen phase, runs progvar "torve"
// with the input and output paths as its two arguments (no shell), waits,
// and prints "tmp/<base>.torve". When that program is missing or cannot be
// run, a message says so and where it belongs, before any question is
// asked. False when nothing was run.
bool RunSitePotentials(NorixFrame &frame);

// Command ids 165 to 172 (model densities: kind = id - 165) and 173 (the
// Patterson map of the volumetric data). False when nothing was computed.
bool RunModelDensity(NorixFrame &frame, int commandId);
