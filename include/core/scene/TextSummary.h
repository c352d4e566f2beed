// The text report of one phase after a build. The scene's report of all
// shown phases and the side panel's summary are members of Scene.
#pragma once

class Crystal;

// Prints the report of the phase through IO::Printf: title, grid size,
// symmetry, lattice parameters, volume, sites, crystal-shape faces and the
// sizes of the boundary sections.
void print_out_result(Crystal &phase);
