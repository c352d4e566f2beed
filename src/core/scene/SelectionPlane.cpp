/*
 * Fits a plane through the selected atoms with Scene::CalcSliceFromSelections and reports its
 * failure codes in a dialog.
 */
#include "core/scene/SelectionPlane.h"

#include "core/scene/Scene.h"
#include "core/util/IO.h"

int FitPlaneThroughSelection(Scene &scene, double *plane) {
  const int result = scene.CalcSliceFromSelections(plane);
  // The dialog does not consume the code: callers still get 0, 1 or 2 back.
  if (result == 0)
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_ERROR, "Warning",
                    "Please select more than three atoms before using this function!");
  else if (result == 1 || result == 2)
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_INFORMATION, "Warning",
                    "The nearest plane could not be uniquely determined.\n\n"
                    "Please select three or more atoms that are not aligned straight.");
  return result;
}
