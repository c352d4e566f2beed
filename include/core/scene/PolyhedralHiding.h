// What the polyhedral model leaves out of a built phase: the atoms that
// polyhedra cover and the bonds inside them, by the polyhedron style. The
// drawing and the model exports ask for it whenever they need it, so what
// they show never depends on what was drawn before.
#pragma once

#include <vector>

class Crystal;
class XStyle;

struct PolyhedralHiding {
  std::vector<unsigned char> atoms;  // one entry per atom: 1 hidden
  std::vector<unsigned char> bonds;  // one entry per bond: 1 hidden
};

// The atoms and bonds of `phase` that the polyhedral model (model kind 2)
// hides for the style's polyhedron style: from each bond whose first atom's
// site is a polyhedron centre, style 2 hides the bond, 3 the ligand and the
// bond, 4 the centre, the ligand and the bond, 5 the centre and the ligand.
// Any other model kind hides nothing. Reads the model only.
PolyhedralHiding PolyhedralModelHiding(const Crystal &phase, const XStyle &style);
