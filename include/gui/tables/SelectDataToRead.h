// The "Select data to read" dialog: when a file held several phases, the
// user keeps the ones to use.
#pragma once

class Scene;

// Shows one checked row per phase of `scene` (only the first checked at
// first) with "Select all", "Select none" and "OK", modally, and then
// removes from the scene every phase whose row is not checked, keeping the
// order of the others. The dialog has no cancel: closing it in any way uses
// the checks as they stand.
void SelectDataToRead(Scene &scene);
