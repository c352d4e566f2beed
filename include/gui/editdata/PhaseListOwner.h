// What the layer editor of the Edit Data dialog asks of the page that shows
// it: the phase selector, and the page's phase list after the editor's rows
// changed. The page derives from it, so the editor needs no page header.
#pragma once

class nxLayerCombo;

class PhaseListOwner {
 public:
  virtual ~PhaseListOwner() = default;
  virtual nxLayerCombo *GetPhaseSelector() const = 0;
  // Makes phase `index` current and shows it on the pages.
  virtual void SelectPhase(int index) = 0;
  // Refills the selector with `index` current and shows it on the pages.
  virtual void ReloadPhaseList(int index) = 0;
};
