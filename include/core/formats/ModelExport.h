// The drawn model for other programs: a VRML 2.0 scene (atoms as shared unit
// spheres, bonds as cylinders, polyhedra, crystal-shape faces and
// isosurfaces, with the colours and materials of the display style) and a
// binary STL file (atoms and bonds as triangle meshes without colour). Both
// read the model as the last build left it and change nothing.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// False when the file could not be written whole; an existing file is then
// left as it was.
// Used by the tests only: the export command writes through WriteVRML and WriteSTL.
[[nodiscard]] bool exportVRMLfile(const std::string &path, Scene &scene);
[[nodiscard]] bool exportSTLfile(const std::string &path, Scene &scene);

// The same into open streams (the STL stream must allow seeking back to
// the triangle count). False when a write failed.
[[nodiscard]] bool WriteVRML(FILE *f, Scene &scene);
[[nodiscard]] bool WriteSTL(FILE *f, Scene &scene);
