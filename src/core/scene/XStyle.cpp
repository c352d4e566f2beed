#include "core/scene/XStyle.h"

#include <cstring>

XStyle::XStyle()
    : cellMode_(0),
      cellLineStyle_(0),
      cellLineWidth_(0.0f),
      cellColour_{},
      compassMode_(0),
      projectionVector_(0.0, 0.0, 1.0),
      upwardVector_(0.0, 1.0, 0.0),
      sphereStacks_(0),
      sphereSlices_(0),
      ellipsoidProbability_(0),
      principalEllipses_(0),
      outlineWidth_(0.0f),
      labelSize_(0.0f),
      labelOffsetZ_(0.0f),
      cylinderStacks_(0),
      cylinderSlices_(0),
      bondStyle_(0),
      hbondSecond_(0),
      hbondFirst_(0),
      bondLineWidth_(0.0f),
      bondRadius_(0.0f),
      bondColour_{},
      polyhedronStyle_(0),
      polyEdgeMode_(0),
      polyEdgeWidth_(0.0f),
      polyColour_{},
      planeEdgeWidth_(0.0f),
      planeEdgeMode_(0),
      planeColour_{},
      vectorScale_(0.0f),
      sectionLevels_{},
      textureLevels_{},
      sectionMode_(0),
      textureMode_(0),
      sectionFlags_(96),
      surfaceFlags_(0),
      shapeMode_(0),
      shapeEdgeMode_(0),
      shapeEdgeWidth_(0.0f),
      shapeEdgeColour_{},
      atomMaterial_{},
      bondMaterial_{},
      polyMaterial_{},
      surfaceMaterial_{},
      shapeMaterial_{},
      planeMaterial_{},
      background_{},
      fogColour_{},
      fogStart_(0.0f),
      fogEnd_(0.0f),
      perspectiveDepth_(0.0f),
      flags_(0),
      modelKind_(0),
      radiiType_(0) {}

// Replaces the masked bits of `to` by those of `from`.
static unsigned MergeBits(unsigned to, unsigned from, unsigned mask) {
  return (to & ~mask) | (from & mask);
}

void XStyle::CopyAppearanceTo(XStyle &to) const {
  std::memcpy(to.background_, background_, sizeof background_);
  std::memcpy(to.fogColour_, fogColour_, sizeof fogColour_);
  to.fogStart_ = fogStart_;
  to.fogEnd_ = fogEnd_;
  to.perspectiveDepth_ = perspectiveDepth_;
  for (int i = 0; i < 4; i++) to.lights_[i] = lights_[i];
  to.flags_ = MergeBits(to.flags_, flags_, DepthCueing | Perspective);
}

// The atoms, bonds, polyhedra, sections and general pages. Left out: the two
// orientation vectors, the lattice-plane fields, vectorScale_, sectionFlags_,
// surfaceFlags_, the shape fields, modelKind_ and the appearance page.
void XStyle::CopyPropertiesTo(XStyle &to) const {
  to.cellMode_ = cellMode_;
  to.cellLineStyle_ = cellLineStyle_;
  to.cellLineWidth_ = cellLineWidth_;
  std::memcpy(to.cellColour_, cellColour_, 3);
  to.compassMode_ = compassMode_;
  to.sphereStacks_ = sphereStacks_;
  to.sphereSlices_ = sphereSlices_;
  to.ellipsoidProbability_ = ellipsoidProbability_;
  to.principalEllipses_ = principalEllipses_;
  to.outlineWidth_ = outlineWidth_;
  to.labelSize_ = labelSize_;
  to.labelOffsetZ_ = labelOffsetZ_;
  to.radiiType_ = radiiType_;
  to.cylinderStacks_ = cylinderStacks_;
  to.cylinderSlices_ = cylinderSlices_;
  to.bondStyle_ = bondStyle_;
  to.hbondSecond_ = hbondSecond_;
  to.hbondFirst_ = hbondFirst_;
  to.bondLineWidth_ = bondLineWidth_;
  to.bondRadius_ = bondRadius_;
  std::memcpy(to.bondColour_, bondColour_, 3);
  std::memcpy(to.polyColour_, polyColour_, 4);
  to.polyhedronStyle_ = polyhedronStyle_;
  to.polyEdgeMode_ = polyEdgeMode_;
  to.polyEdgeWidth_ = polyEdgeWidth_;
  to.sectionMode_ = sectionMode_;
  to.textureMode_ = textureMode_;
  std::memcpy(to.sectionLevels_, sectionLevels_, sizeof sectionLevels_);
  std::memcpy(to.textureLevels_, textureLevels_, sizeof textureLevels_);
  to.atomMaterial_ = atomMaterial_;
  to.bondMaterial_ = bondMaterial_;
  to.polyMaterial_ = polyMaterial_;
  to.surfaceMaterial_ = surfaceMaterial_;
  to.shapeMaterial_ = shapeMaterial_;
  to.planeMaterial_ = planeMaterial_;
  to.flags_ = MergeBits(to.flags_, flags_,
                        HideNonBonding | ReverseSurfaceOrder | ShowEllipsoids | LabelSiteNames |
                            ScaleIsotropicByUiso);

  // The target gets level objects of its own, so that editing the levels of
  // one style never shows in the other. The copies are made before the old
  // levels go, which keeps copying a style onto itself safe.
  if (!isoLevels_.empty()) {
    ObjVector<IsoLevel> copies;
    for (unsigned long i = 0; i < isoLevels_.size(); i++) copies.add(new IsoLevel(*isoLevels_[i]));
    to.isoLevels_ = copies;
  }
}
