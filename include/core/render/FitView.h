// Fitting the 3D view to the model as it is drawn.
#pragma once

#include <vector>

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

// A point of a picture in the viewer's frame (turned as the view shows
// it), with the radius of the ball drawn around it.
struct FitPoint {
  double x, y, z, r;
};

// How the points reach the screen, in units of half the view's width: at
// zoom z and pan (tx, ty) a point lands at
//   (f * (centre + tx + z * scale * x), f * (ty + z * scale * y)),
// its ball of radius z * scale * r around it, with f = 1 without
// perspective and f = 5 / (5 - min(z, 4) * depthScale * pz) with it (a
// point nearer than 1 to the eye is not drawn).
struct FitFrame {
  double scale = 1.0;
  double depthScale = 1.0;
  bool perspective = false;
  double centre = 0.0;  // where the middle of the picture belongs across
  double room = 2.0;    // the extent the picture is fitted into
};

// The zoom and pan under which the points' larger extent on the screen is
// kFitShare of the room, with their middle at (centre, 0). Returns false
// and changes nothing when the points have no extent or nothing finite
// comes out.
bool FitPointsToRoom(const std::vector<FitPoint> &points, const FitFrame &frame, double &zoom,
                     double &tx, double &ty);
