// The best plane through the selected atoms as the best-plane buttons of the
// dialogs fit it: the fit of the scene, and what the user is told of it.
#pragma once

class Scene;

// Scene::CalcSliceFromSelections on `plane` (a, b, c, d of the drawing
// frame), telling the user through the dialog hook when it fails or is not
// unique: no selected atom gives "Please select more than three atoms
// before using this function!" (error icon) and the plane stays as it was;
// a fit of result 1 or 2 gives "The nearest plane could not be uniquely
// determined. ..." (information icon), and the plane is still the fit.
// Returns the fit's result.
int FitPlaneThroughSelection(Scene &scene, double *plane);
