// The display style of a scene: model kind, resolutions, colours, radii, line
// widths, labels, sections and isosurfaces, materials, background, depth
// cueing, projection and lights.
//
// Every scene holds one; the library-wide default style is the base of
// defParam and is copied into each new scene. The settings and native files
// carry a style as keyword lines; the comments name, for each field, the line
// and the position of its value, so that both sides share one vocabulary.
#pragma once

#include <cstdio>

#include "base/Vector.h"
#include "base/VectorD.h"
#include "core/scene/Light.h"
#include "core/volume/IsoLevel.h"

class XStyle {
 public:
  // The values a style has before it is assigned from the defaults: the
  // projection and upward vectors (0, 0, 1) and (0, 1, 0), section flags 96,
  // filled isosurfaces, no levels, shape mode 0, ball-and-stick with atomic
  // radii. Everything else starts at zero (lights at their own defaults).
  XStyle();
  // Copies every value; the levels are shared with `other`.
  XStyle(const XStyle &other) = default;
  // The same into an existing style: the old levels are let go (unless the
  // two lists are one), the new ones shared.
  XStyle &operator=(const XStyle &other) = default;
  // Releases the levels.
  ~XStyle() = default;

  // Copies the appearance page into `to`: background, fog colour, start and
  // end, perspective depth, the four lights, and the DepthCueing and
  // Perspective bits of flags_ (every other bit of `to` stays).
  void CopyAppearanceTo(XStyle &to) const;
  // Copies the properties pages into `to`: the cell outline (its colour's
  // first three bytes), compassMode_, the atom, label and bond fields (the
  // bond colour's first three bytes), radiiType_, all of polyColour_, the
  // polyhedron fields, the section and texture modes and levels, the six
  // materials, and the HideNonBonding, ReverseSurfaceOrder, ShowEllipsoids,
  // LabelSiteNames and ScaleIsotropicByUiso bits of flags_. Not copied: the
  // orientation vectors, lattice-plane fields, vectorScale_, sectionFlags_,
  // surfaceFlags_, the shape fields, modelKind_ and the appearance page.
  // Levels are copied only when this style has any: then `to` gets new level
  // objects of its own with the same values.
  void CopyPropertiesTo(XStyle &to) const;

  // ---- the STYLE block (XStyleFile.cpp): the keyword lines that end every
  // native file and every style file.
  // Writes the block body (the caller writes the keyword line before it);
  // returns the result of the last fprintf.
  int write_style(FILE *file) const;
  // Where a read left the answer of MeshCountBeyondReach(), for messages
  // that name the line: the answer after the last step that changed it, and
  // the file position after that step's lines (-1 while no step did).
  // It also keeps where the list of isosurface levels began when the list
  // stopped before its closing line (-1 while none did): a style cut there.
  // And what a native file's reader needs to refuse a damaged block: where
  // the first line begins whose value is text where a number belongs (-1
  // while none is; the read stops there), with its keyword and that text;
  // the keyword of the last step read; and whether the block's last line,
  // the lattice-plane material's (HKLPM) value, was read whole, ending with
  // its line break as the writer ends the block. Where the first step
  // begins whose value lines stop before all of them are there (another
  // step's keyword line comes first; -1 while none does; the read stops
  // there; only while `wholeSteps` says that the block's steps are known
  // whole), with its keyword. And, when the caller
  // says by `otherBlock` which lines belong to blocks of its own file that
  // stand before the style, where the first such line begins inside the
  // block (-1 while none does; the read stops there).
  struct MeshReach {
    const char *said = nullptr;
    long end = -1;
    long levelsCut = -1;
    long notNumber = -1;
    const char *notNumberKey = nullptr;
    char notNumberWord[48] = "";
    const char *lastKey = nullptr;
    bool whole = false;
    bool wholeSteps = true;
    long stepCut = -1;
    const char *stepCutKey = nullptr;
    bool (*otherBlock)(const char *line) = nullptr;
    long otherBlockAt = -1;
  };
  // Reads body lines to the end of the file and applies every line it knows;
  // a value that is missing leaves its field as it was, and the DISPF word is
  // not read (each bit comes back from its own keyword). Returns the
  // end-of-file indicator. `reach`, when given, follows the mesh counts and
  // checks that the values are numbers.
  int read_style(FILE *file, MeshReach *reach = nullptr);
  // After a step of a read from `file`: when the step changed the answer of
  // MeshCountBeyondReach(), notes it and where the step's lines end.
  void NoteMeshReach(FILE *file, MeshReach &reach) const;
  // The most stacks or slices a sphere or bond mesh may ask for (the most the
  // style dialogs take).
  static constexpr int kMostMeshDivisions = 10000;
  // Null when every mesh count is within kMostMeshDivisions, else the name of
  // the first that is not (a file asking for more is damaged: drawing or
  // exporting it would not end).
  const char *MeshCountBeyondReach() const;

  // Bits of flags_. A bit without its own keyword position ("DISPF" carries
  // the whole word but is not read back) does not survive a write and read.
  enum : unsigned {
    ShowModel = 0x2,                 // "MODEL" 2nd
    ShowIsosurfaces = 0x40,          // "SURFS" 2nd
    ShowSections = 0x80,             // "SECTS" 2nd
    ColourBySecondGrid = 0x100,      // "SURFS" 3rd
    ShowShape = 0x200,               // "FORMS" 2nd
    HideNonBonding = 0x800,          // "ATOMP" 6th: hide atoms without bonds
    DepthCueing = 0x1000,            // "DPTHQ" 1st: fog on
    ReverseSurfaceOrder = 0x2000,    // no keyword: isosurface sort order reversed
    DotSurface = 0x10000,            // "MODEL" 3rd: dotted spheres of the atomic radius
    ShowEllipsoids = 0x20000,        // "ATOMS" 2nd
    Perspective = 0x200000,          // "PROJT" 1st (else parallel projection)
    LabelSiteNames = 0x400000,       // "LABEL" 1st (else element symbols)
    MarkEnantiomorphs = 0x800000,    // "LABEL" 4th: atoms made by improper operations
    LightingOff = 0x1000000,         // light 0's "LIGHT" line, 2nd value, inverted
    ScaleIsotropicByUiso = 0x2000000,  // "ATOMS" 3rd
    // The bits every new scene switches on over the default style.
    NewSceneBits = ShowModel | ShowIsosurfaces | ShowSections | ColourBySecondGrid | ShowShape,
  };

  // Specular colour (red, green, blue, alpha) and shininess of one kind of
  // object.
  struct Material {
    unsigned char specular_[4];
    float shininess_;
  };

  // ---- unit cell and axes
  short cellMode_;        // "UCOLP" 2nd: 0 no outline, 1 one cell, 2 all cells in range
  short cellLineStyle_;   // "UCOLP" 1st: 0 solid, 1 dotted, 2 dashed
  float cellLineWidth_;   // "UCOLP" 3rd
  unsigned char cellColour_[4];  // "UCOLP" 4th-6th: red, green, blue; byte 3 carried along
  int compassMode_;       // "COMPS": 0 no axes inset, 1 with letters, 2 without
  Vector3D projectionVector_;  // kept for the orientation dialog
  Vector3D upwardVector_;      // kept for the orientation dialog

  // ---- atoms
  int sphereStacks_;          // "ATOMP" 1st
  int sphereSlices_;          // "ATOMP" 2nd
  int ellipsoidProbability_;  // "ATOMP" 4th: percent, 0 to 100
  int principalEllipses_;     // "ATOMP" 3rd: non-zero draws principal ellipses
  float outlineWidth_;        // "ATOMP" 5th: outline circles of atoms
  float labelSize_;           // "LABEL" 2nd: font size of labels
  float labelOffsetZ_;        // "LABEL" 3rd: label offset along z, angstrom

  // ---- bonds
  int cylinderStacks_;   // "BONDP" 1st
  int cylinderSlices_;   // "BONDP" 2nd
  // "BONDS": 0 unicolour cylinder, 1 bicolour cylinder, 2 colour line,
  // 3 gradient line, 4 dotted line, 5 dashed line.
  int bondStyle_;
  int hbondSecond_;      // native "HBOND" 2nd
  int hbondFirst_;       // native "HBOND" 1st
  float bondLineWidth_;  // "BONDP" 4th: line-style bonds, pixels
  float bondRadius_;     // "BONDP" 3rd: cylinder radius, angstrom
  unsigned char bondColour_[4];  // "BONDP" 5th-7th: unicolour bonds; byte 3 carried along

  // ---- polyhedra and lattice planes
  int polyhedronStyle_;   // "POLYS"
  int polyEdgeMode_;      // "POLYP" 2nd: 1 draws the edges
  float polyEdgeWidth_;   // "POLYP" 3rd
  // "POLYP" 4th-6th: edge colour; byte 3 ("POLYP" 1st) is the polyhedron
  // opacity, 0 transparent to 255 opaque.
  unsigned char polyColour_[4];
  float planeEdgeWidth_;  // "HKLPP" 3rd
  int planeEdgeMode_;     // "HKLPP" 2nd: non-zero draws the edges
  unsigned char planeColour_[4];  // "HKLPP" 4th-6th, byte 3 "HKLPP" 1st
  float vectorScale_;     // "VECTS": length scale of vectors on atoms

  // ---- sections and isosurfaces
  float sectionLevels_[3];   // "SECTP" 4th, 2nd, 3rd
  float textureLevels_[2];   // "TEX3P" 2nd, 3rd
  signed char sectionMode_;  // "SECTP" 1st; negative mirrors the colour scale
  signed char textureMode_;  // "TEX3P" 1st
  short sectionFlags_;       // "SECTS" 1st: the bits of SliceProp's contourFlags_ for colours
  short surfaceFlags_;       // "SURFS" 1st: 0 filled, 1 lines, 2 points
  ObjVector<IsoLevel> isoLevels_;  // "ISURF" lines, one per level

  // ---- crystal shape
  short shapeMode_;        // "FORMS" 1st: 1 face colours, 2 edges only, else form colour
  short shapeEdgeMode_;    // "FORMP" 1st: non-zero draws the edges
  float shapeEdgeWidth_;   // "FORMP" 2nd
  unsigned char shapeEdgeColour_[4];  // "FORMP" 3rd-5th; byte 3 becomes 255 on reading

  // ---- materials
  Material atomMaterial_;     // "ATOMM"
  Material bondMaterial_;     // "BONDM"
  Material polyMaterial_;     // "POLYM"
  Material surfaceMaterial_;  // "SURFM"
  Material shapeMaterial_;    // "FORMM"
  Material planeMaterial_;    // "HKLPM"

  // ---- appearance
  unsigned char background_[4];  // "BKGRC": red, green, blue; byte 3 carried along
  unsigned char fogColour_[4];   // set from background_ when "BKGRC" is read
  float fogStart_;               // "DPTHQ" 2nd
  float fogEnd_;                 // "DPTHQ" 3rd
  float perspectiveDepth_;       // "PROJT" 2nd: z scale in perspective projection
  Light lights_[4];              // the "LIGHT" blocks of lights 0 to 3

  unsigned flags_;  // the bits above
  int modelKind_;   // "MODEL" 1st: 0 ball-and-stick, 1 space-filling, 2 polyhedral, 3 wireframe, 4 stick
  // "ATOMS" 1st: the radius new atom types take from the element table,
  // 0 atomic, 1 ionic, 2 van der Waals.
  int radiiType_;
};
