// Fitting the 3D view to the model as it is drawn.
#pragma once

class GLContext;
class Scene;

// The share of the view's shorter side that a fitted model spans: the one
// the scene's own scale gives the sphere around its range box.
const double kFitShare = 0.9;

// Sets the scene's zoom and pan so that the model as the view now draws it
// (every ball at its radius, the bond ends, the cell edges, the crystal
// shape), seen from the present direction, spans kFitShare of the view's
// shorter side across its larger extent and lies in the middle of the view.
// Reads what the atom and bond lists of `ctx` recorded when they were last
// compiled. Returns false and changes nothing when nothing is drawn.
bool FitViewToModel(Scene &scene, const GLContext &ctx);
