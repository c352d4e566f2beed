// Library-wide defaults: the display style that every new scene copies, and
// the program settings kept between runs.
//
// Until a settings reader fills it, it holds the built-in values of the
// constructor. The lower layers only read it, through the narrow views
// core/model/ModelDefaults.h (the model) and core/scene/DefaultStyle.h (the
// scene), so they do not depend on this header.
#pragma once

#include <string>

#include "base/Vector.h"
#include "core/scene/XStyle.h"

class BondSpec;

// The base class is the default display style: Scene::Initialize copies it
// into every new scene, and the model reads from it the radii type and
// polyhedron opacity of new atom types and the radius, line width, colour and
// style of new bond specifications.
class DefaultParam : public XStyle {
 public:
  DefaultParam();

  // ---- the style file (StyleFile.cpp)
  // Reads the style file prefdir + `name`, or the shipped "style.ini" of the
  // program folder when that file is missing or of another format version:
  // the defaults for vectors and shapes, the default bond specifications and
  // the STYLE block. False (with a message) when neither file opens.
  bool load_style(const char *name);
  // Writes this object's style file to prefdir + `name`.
  void save_style(const char *name);

  enum { kDialogKinds = 18 };

  // ---- Defaults beyond the style -----------------------------------------
  unsigned char formColour_[4];    // colour of new crystal forms, RGBA
  float vectorRadius_;             // radius of new vectors, angstrom
  float vectorLength_;             // drawn length of the longest vector, angstrom
  unsigned char vectorColour_[4];  // colour of new vectors, RGBA
  // Default bond specifications, in the order of the settings file; copied
  // into a phase by Crystal::AddDefaultBonds.
  ObjVector<BondSpec> bondSpecs_;

  // ---- further values of the style file
  signed char shapeMark_;  // written and read back, used nowhere else
  short vectorMark_;       // written and read back, used nowhere else
  // The default isosurface level is mean(|rho|) + isoLevelParam_ * sigma(|rho|).
  float isoLevelParam_;
  // Four colours and three floats that the style file carries for the
  // display style; the fourth byte of each colour is not read back.
  unsigned char styleColours_[4][4];
  float styleFloats_[3];

  // ---- program settings, in the order of the settings file
  std::string kelmorPath_;    // the Rietveld program; empty when there is none
  std::string viewerPath_;    // the powder-pattern viewer
  std::string templatePath_;  // template of the Rietveld input file
  int zoomStep_;              // 3D view: zoom step, percent
  int sliceWindowValue_;      // saved state of the 2D slice window
  int stacksFactor_;          // raster export of stacks and slices: 1 to 10000
  float bondLengthDefault_;   // first length of the bond dialog, angstrom
  int startupBondSearch_;     // 1: a structure read gets the default bonds that fit it
  int exportDataType_;        // file types chosen last in the export dialogs:
  int rasterType_;            //   data, raster images,
  int vectorType_;            //   vector images
  int mainWindowRect_[4];     // x, y, width, height of the main window
  int mainWindowPanes_[2];    // side-panel width, output-pane height
  int sidePanelValue_;        // bit 0: initial form of a side-panel choice
  int windowFlags_;           // bit 0 maximised, bit 1 2D window option, bit 2 open in current tab
  int viewOptions_;           // shared by the 3D view and the 2D window; bit 0 line smoothing
  // Bits of windowFlags_: the main window and the 2D window open maximised,
  // files open in the current tab; of viewOptions_: lines are smoothed.
  enum { MAIN_WINDOW_MAXIMISED = 0x1, SLICE_WINDOW_MAXIMISED = 0x2, OPEN_IN_CURRENT_TAB = 0x4 };
  enum { LINE_SMOOTHING = 0x1 };
  // Bits of sidePanelValue_: the side panel's model style, and its
  // volumetric and shape styles, are drop-down choices instead of radio
  // buttons.
  enum { MODEL_STYLE_CHOICE = 0x1, SURFACE_STYLE_CHOICE = 0x2 };
  float rotationStep_;        // 3D view: rotation per key press, degrees
  float animationStep_;       // rotation per animation frame, degrees
  int animationInterval_;     // animation timer, ms
  float translationStep_;     // 3D view: translation per key press, pixels
  float sliceWindowFloats_[2];  // saved state of the 2D slice window
  std::string fontFace_;      // font of the output text area
  int fontSize_;              //   and its size in points
  // Position and size (x, y, width, height) of each kind of dialog; every
  // new document starts from them and gives them back when it closes.
  int dialogLayouts_[kDialogKinds][4];
};

extern DefaultParam defParam;
