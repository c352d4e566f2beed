// The "Isosurfaces" page of the Properties dialog and its level table.
#pragma once

#include "core/volume/IsoLevel.h"
#include "gui/controls/nxColourTool.h"
#include "gui/controls/nxMaterialTool.h"
#include "gui/style/PropPage.h"
#include "gui/tables/nxDataViewEditList.h"

// The table of isosurface levels with the detail controls of the selected
// level (mode, value, two opacities, colour). Edits replace the level by a
// copy first and then reach the page as a ValueChangedEvent.
class nxDataViewIsoEditor : public nxDataViewEditList {
 public:
  enum { ID_MODE = 1, ID_LEVEL = 11506, ID_OPACITY1 = 11507, ID_OPACITY2 = 11508 };
  nxDataViewIsoEditor(wxWindow *parent, wxWindowID id, IsoLevel *prototype,
                      ObjVector<IsoLevel> *levels, Scene *owner);

  void EnableDetails(bool enable) override;
  void RefreshDetails(int mode) override;
  // The data take both signs, so the mode can be chosen.
  bool ModeChoosable() const;

  void OnColourOrOpacity(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);
  void OnLevelOrMode(wxCommandEvent &event);

  wxChoice *modeChoice_ = nullptr;
  wxStaticText *levelLabel_ = nullptr;
  nxTextCtrl *levelField_ = nullptr;
  wxStaticText *opacityLabel1_ = nullptr, *opacityLabel2_ = nullptr;
  nxSpinCtrl *opacity1_ = nullptr, *opacity2_ = nullptr;
  nxColourTool colourRow_;
  int opacity1Value_ = 127, opacity2Value_ = 255;
  unsigned char colourBytes_[4] = {0, 0, 0, 255};

 private:
  IsoLevel &Template() { return *static_cast<IsoLevel *>(prototype_); }
  // Replaces row `row` by a copy of its level and returns the copy.
  IsoLevel *CopyRow(int row);
  void SendToPage(int id);
  wxDECLARE_EVENT_TABLE();
};

// "Isosurfaces": material, drawing order, the level table and the
// colouring of the surfaces by a second grid.
class DlgIsosurfPage : public PropPage {
 public:
  DlgIsosurfPage(wxWindow *parent, nxGLCanvas *view, Scene *scene, Scene *shown,
                 wxWindowID id = wxID_ANY, const wxPoint &pos = wxDefaultPosition,
                 const wxSize &size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
                 const wxString &name = "Isosurfaces");
  // New edited and shown scenes; the table shows the edited scene's levels.
  void SetScenes(Scene *edited, Scene *shown);
  void SetScene(int preview, Scene *scene) override;
  void UpdateLevelRange();
  void UpdateLevelValues();
  void ApplyChange(int id);
  bool Previewing() const { return scene_.get() == shown_.get(); }

  void OnAnyChange(wxCommandEvent &event);
  void OnSpin(wxSpinEvent &event);

  nxMaterialTool material_;
  wxStaticText *dataMinLabel_ = nullptr, *dataMaxLabel_ = nullptr;
  wxStaticText *colourMinLabel_ = nullptr, *colourMaxLabel_ = nullptr;
  wxCheckBox *frontToBackBox_ = nullptr, *inverseBox_ = nullptr;
  nxTextCtrl *maxPercentField_ = nullptr, *minPercentField_ = nullptr;
  nxTextCtrl *minValueField_ = nullptr, *maxValueField_ = nullptr;
  nxDataViewIsoEditor *editor_ = nullptr;

  ObjContainer<Scene> shown_;
  IsoLevel template_;
  unsigned char specular_[4] = {0, 0, 0, 0};
  float shininess_ = 0;
  float maxPercent_ = 100, minPercent_ = 0, maxValue_ = 0, minValue_ = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};
