// The powder pattern of a scene, computed the way the batch command for
// powder patterns asks for it.
#pragma once

class DataSet;
class Scene;

// Simulates the pattern of the scene's first powder data set: a data set
// with powder conditions and an empty pattern is made and added when the
// scene has none; it is bound to the phases, the atom types are brought up
// to date and their form factors read from "asfdc" in the program folder,
// then the pattern is prepared and simulated on all cores. Returns the data
// set (the scene holds it), or null when the scene has no phase. The
// pattern is then written with set->obsData_->ExportData(kind, path)
// (kind 0: int with header, 1: xy).
DataSet *SimulatePowderPattern(Scene &scene);
