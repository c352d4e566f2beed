// Display-property changes of sites, atoms, bonds, bond specifications,
// polyhedra, forms, faces and atom types.
//
// The undo history holds clones of the scene whose phases share the objects
// inside their lists with the current scene. So nothing here writes into an
// object in place: the object is first replaced in its list by a fresh copy
// (RenewChild) and only the copy changes; the history keeps the old object.
//
// The indices come from rows of the GUI, which may be stale after a rebuild
// shrank a list; an index outside its list is ignored rather than trusted.
#include <cstdio>
#include <cstring>

#include "base/Clone.h"
#include "core/model/Crystal.h"
#include "core/scene/CrystalShape.h"
#include "core/scene/Scene.h"
#include "core/scene/Selection.h"

namespace {

template <class F>
void SetBits(F &flags, int mask, int on) {
  if (on)
    flags = (F)(flags | mask);
  else
    flags = (F)(flags & ~mask);
}

template <class T>
bool InList(const ObjVector<T> &list, long long i) {
  return i >= 0 && (unsigned long long)i < list.size() && list[(unsigned long)i] != nullptr;
}

void CopyColour(unsigned char *dst, const unsigned char *colour) { std::memcpy(dst, colour, 4); }

// Two characters at most, as "%.2s" prints them.
template <size_t N>
void SetShortSymbol(char (&dst)[N], const char *symbol) {
  std::snprintf(dst, N, "%.2s", symbol ? symbol : "");
}

}  // namespace

// ---------------------------------------------------------------- Crystal

void Crystal::UpdateSiteFlag(unsigned long site, int mask, int on) {
  if (!InList(sites_, site)) return;
  SetBits(RenewChild(sites_, site)->flags_, mask, on);
  UpdateAtomFlag(site, mask, on);
}

void Crystal::UpdateSiteColor(unsigned long site, const unsigned char *colour) {
  if (!InList(sites_, site) || !colour) return;
  CopyColour(RenewChild(sites_, site)->colour_, colour);
}

void Crystal::UpdateSitePColor(unsigned long site, const unsigned char *colour) {
  if (!InList(sites_, site) || !colour) return;
  CopyColour(RenewChild(sites_, site)->polyColour_, colour);
}

void Crystal::UpdateSiteRadius(unsigned long site, float radius) {
  if (!InList(sites_, site)) return;
  RenewChild(sites_, site)->radius_ = radius;
}

void Crystal::UpdateElementFlag(unsigned long type, int mask, int on) {
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s] && (unsigned long)sites_[s]->atomType_ == type && sites_[s]->atomType_ >= 0) {
      SetBits(RenewChild(sites_, s)->flags_, mask, on);
      UpdateAtomFlag(s, mask, on);
    }
  }
}

void Crystal::UpdateElementColor(unsigned long type, const unsigned char *colour) {
  if (!colour) return;
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s] && sites_[s]->atomType_ >= 0 && (unsigned long)sites_[s]->atomType_ == type)
      CopyColour(RenewChild(sites_, s)->colour_, colour);
  }
}

void Crystal::UpdateElementPColor(unsigned long type, const unsigned char *colour) {
  if (!colour) return;
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s] && sites_[s]->atomType_ >= 0 && (unsigned long)sites_[s]->atomType_ == type)
      CopyColour(RenewChild(sites_, s)->polyColour_, colour);
  }
}

void Crystal::UpdateElementRadius(unsigned long type, float radius) {
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s] && sites_[s]->atomType_ >= 0 && (unsigned long)sites_[s]->atomType_ == type)
      RenewChild(sites_, s)->radius_ = radius;
  }
}

void Crystal::UpdateElementSymbol(unsigned long type, const char *symbol) {
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s] && sites_[s]->atomType_ >= 0 && (unsigned long)sites_[s]->atomType_ == type)
      SetShortSymbol(RenewChild(sites_, s)->symbol_, symbol);
  }
}

void Crystal::UpdatePolyOpacity(unsigned char alpha) {
  for (unsigned long s = 0; s < sites_.size(); s++) {
    if (sites_[s]) RenewChild(sites_, s)->polyColour_[3] = alpha;
  }
}

void Crystal::UpdateAtomFlag(unsigned long site, int mask, int on) {
  for (unsigned long a = 0; a < atoms_.size(); a++) {
    if (atoms_[a] && atoms_[a]->site_ >= 0 && (unsigned long)atoms_[a]->site_ == site)
      SetBits(RenewAtom(atoms_, a)->flags_, mask, on);
  }
  if (mask < 0x200) return;
  // The polyhedron bits of a site sit 9 bits above the polyhedron's own.
  const int polyMask = mask / 512;
  for (unsigned long k = 0; k < polyhedra_.size(); k++) {
    const Polyhedron *poly = polyhedra_[k];
    if (!poly || !InList(atoms_, poly->centre_)) continue;
    const int centreSite = atoms_[(unsigned long)poly->centre_]->site_;
    if (centreSite >= 0 && (unsigned long)centreSite == site)
      SetBits(RenewChild(polyhedra_, k)->flags_, polyMask, on);
  }
}

void Crystal::UpdateFaceFlag(int face, int mask, int on) {
  if (!InList(faces_, face)) return;
  SetBits(RenewChild(faces_, (unsigned long)face)->flags_, mask, on);
}

void Crystal::UpdateFaceColor(int face, const unsigned char *colour) {
  if (!InList(faces_, face) || !colour) return;
  CopyColour(RenewChild(faces_, (unsigned long)face)->colour_, colour);
}

void Crystal::UpdateFormFlag(int form, int formNumber, int mask, int on) {
  if (!InList(forms_, form)) return;
  SetBits(RenewChild(forms_, (unsigned long)form)->flags_, mask, on);
  for (unsigned long f = 0; f < faces_.size(); f++) {
    if (faces_[f] && faces_[f]->id_ == formNumber)
      SetBits(RenewChild(faces_, f)->flags_, mask, on);
  }
}

void Crystal::UpdateFormColor(int form, int formNumber, const unsigned char *colour) {
  if (!InList(forms_, form) || !colour) return;
  CopyColour(RenewChild(forms_, (unsigned long)form)->colour_, colour);
  for (unsigned long f = 0; f < faces_.size(); f++) {
    if (faces_[f] && faces_[f]->id_ == formNumber)
      CopyColour(RenewChild(faces_, f)->colour_, colour);
  }
}

void Crystal::UpdateSBondFlag(int spec, int mask, int on) {
  if (!InList(bondSpecs_, spec)) return;
  SetBits(RenewChild(bondSpecs_, (unsigned long)spec)->flags_, mask, on);
  UpdateBondFlag(spec, mask, on);
}

void Crystal::UpdateBondFlag(int spec, int mask, int on) {
  // Explicit connections (spec_ -1) belong to no specification, so a
  // negative or stale index selects no bond.
  if (!InList(bondSpecs_, spec)) return;
  const unsigned char byteMask = (unsigned char)mask;
  for (unsigned long b = 0; b < bonds_.size(); b++) {
    if (bonds_[b] && bonds_[b]->spec_ == spec) SetBits(RenewChild(bonds_, b)->flags_, byteMask, on);
  }
}

void Crystal::UpdateBondStyle(int spec, int style) {
  if (!InList(bondSpecs_, spec)) return;
  RenewChild(bondSpecs_, (unsigned long)spec)->style_ = (unsigned char)style;
}

void Crystal::UpdateBondLWidth(int spec, float width) {
  if (!InList(bondSpecs_, spec)) return;
  RenewChild(bondSpecs_, (unsigned long)spec)->width_ = width;
}

void Crystal::UpdateBondRadius(int spec, float radius) {
  if (!InList(bondSpecs_, spec)) return;
  RenewChild(bondSpecs_, (unsigned long)spec)->radius_ = radius;
}

void Crystal::UpdateBondColor(int spec, const unsigned char *colour) {
  if (!InList(bondSpecs_, spec) || !colour) return;
  CopyColour(RenewChild(bondSpecs_, (unsigned long)spec)->colour_, colour);
}

void Crystal::UpdateBondsStyle(int style) {
  for (unsigned long k = 0; k < bondSpecs_.size(); k++) UpdateBondStyle((int)k, style);
}

void Crystal::UpdateBondsLWidth(float width) {
  for (unsigned long k = 0; k < bondSpecs_.size(); k++) UpdateBondLWidth((int)k, width);
}

void Crystal::UpdateBondsRadius(float radius) {
  for (unsigned long k = 0; k < bondSpecs_.size(); k++) UpdateBondRadius((int)k, radius);
}

void Crystal::UpdateBondsColor(const unsigned char *colour) {
  for (unsigned long k = 0; k < bondSpecs_.size(); k++) UpdateBondColor((int)k, colour);
}

// ---------------------------------------------------------------- Scene

namespace {

// The phases an operation with a phase argument acts on: all for a negative
// value, one for a valid index, none for a stale one.
bool PhaseRange(const Scene &scene, int phase, unsigned long &first, unsigned long &end) {
  if (phase < 0) {
    first = 0;
    end = scene.phases_.size();
    return true;
  }
  if (!InList(scene.phases_, phase)) return false;
  first = (unsigned long)phase;
  end = first + 1;
  return true;
}

}  // namespace

void Scene::UpdateElementFlag(unsigned long type, int mask, int on, int phase) {
  unsigned long first, end;
  if (!InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end)) return;
  SetBits(RenewChild(atomTypes_, type)->flags_, mask, on);
  for (unsigned long p = first; p < end; p++) phases_[p]->UpdateElementFlag(type, mask, on);
  if (mask >= 0x200) RefreshSPoly();
}

void Scene::UpdateElementColor(unsigned long type, const unsigned char *colour, int phase) {
  unsigned long first, end;
  if (!colour || !InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end))
    return;
  CopyColour(RenewChild(atomTypes_, type)->colour_, colour);
  for (unsigned long p = first; p < end; p++) phases_[p]->UpdateElementColor(type, colour);
}

void Scene::UpdateElementPColor(unsigned long type, const unsigned char *colour, int phase) {
  unsigned long first, end;
  if (!colour || !InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end))
    return;
  CopyColour(RenewChild(atomTypes_, type)->polyColour_, colour);
  for (unsigned long p = first; p < end; p++) phases_[p]->UpdateElementPColor(type, colour);
}

void Scene::UpdateElementRadius(unsigned long type, float radius, int phase) {
  unsigned long first, end;
  if (!InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end)) return;
  RenewChild(atomTypes_, type)->radius_ = radius;
  for (unsigned long p = first; p < end; p++) phases_[p]->UpdateElementRadius(type, radius);
}

void Scene::UpdateElementSymbol(unsigned long type, const char *symbol, int) {
  if (!InList(atomTypes_, (long long)type)) return;
  SetShortSymbol(RenewChild(atomTypes_, type)->symbol_, symbol);
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdateElementSymbol(type, symbol);
}

void Scene::UpdatePolyOpacity(unsigned char alpha) {
  // The style is the scene's own value, not shared with the history.
  style_.polyColour_[3] = alpha;
  for (unsigned long t = 0; t < atomTypes_.size(); t++) {
    if (atomTypes_[t]) RenewChild(atomTypes_, t)->polyColour_[3] = alpha;
  }
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdatePolyOpacity(alpha);
}

void Scene::UpdateFormDist(int phase, int form, float distance) {
  if (!InList(phases_, phase)) return;
  ObjVector<Form> &forms = phases_[(unsigned long)phase]->forms_;
  if (!InList(forms, form)) return;
  RenewChild(forms, (unsigned long)form)->dist_ = distance;
  // Both boxes start empty; the caller keeps centre_ and scale_, so they are
  // not read afterwards.
  float bbox[12];
  for (int b = 0; b < 12; b += 2) {
    bbox[b] = 1e16f;
    bbox[b + 1] = -1e16f;
  }
  CalcShape(*this, bbox);
}

void Scene::UpdateBondsColor(const unsigned char *colour) {
  if (!colour) return;
  CopyColour(style_.bondColour_, colour);
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdateBondsColor(colour);
}

void Scene::UpdateBondsRadius(float radius) {
  style_.bondRadius_ = radius;
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdateBondsRadius(radius);
}

void Scene::UpdateBondsLWidth(float width) {
  style_.bondLineWidth_ = width;
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdateBondsLWidth(width);
}

void Scene::UpdateBondsStyle(int style) {
  style_.bondStyle_ = style;
  for (unsigned long p = 0; p < phases_.size(); p++) phases_[p]->UpdateBondsStyle(style);
}

void Scene::UpdateBondsProperties(XStyle &style) {
  // Copies first: `style` may be this scene's own style.
  unsigned char colour[4];
  CopyColour(colour, style.bondColour_);
  const float radius = style.bondRadius_;
  const float width = style.bondLineWidth_;
  const int bondStyle = style.bondStyle_;
  UpdateBondsColor(colour);
  UpdateBondsRadius(radius);
  UpdateBondsLWidth(width);
  UpdateBondsStyle(bondStyle);
}

void Scene::RefreshSPoly() {
  polyhedra_.clear();
  for (unsigned long p = 0; p < phases_.size(); p++) {
    const ObjVector<Polyhedron> &list = phases_[p]->polyhedra_;
    for (unsigned long k = 0; k < list.size(); k++) polyhedra_.add(list[k]);
  }
}

void Scene::RefreshSFace() {
  faces_.clear();
  for (unsigned long p = 0; p < phases_.size(); p++) {
    const ObjVector<Face> &list = phases_[p]->faces_;
    for (unsigned long k = 0; k < list.size(); k++) faces_.add(list[k]);
  }
}

unsigned Scene::HideObjs() {
  unsigned count = 0;
  for (unsigned long p = 0; p < phases_.size(); p++) {
    Crystal &phase = *phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      if (phase.atoms_[a] && (phase.atoms_[a]->flags_ & XAtom::SELECTED)) {
        RenewAtom(phase.atoms_, a)->flags_ &= (unsigned short)~XAtom::SHOWN;
        count++;
      }
    }
    for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
      if (phase.bonds_[b] && (phase.bonds_[b]->flags_ & Bond::SELECTED)) {
        RenewChild(phase.bonds_, b)->flags_ &= (unsigned char)~Bond::SHOWN;
        count++;
      }
    }
  }
  for (unsigned long k = 0; k < polyhedra_.size(); k++) {
    if (polyhedra_[k] && (polyhedra_[k]->flags_ & Polyhedron::SELECTED)) {
      RenewScenePolyhedron(*this, k)->flags_ &= (unsigned char)~Polyhedron::SHOWN;
      count++;
    }
  }
  pickCount_ = 0;
  return count;
}

// Shows every hidden object and clears every selection.
unsigned Scene::reset_all_deleted_objects() { return ResetSelection(*this, true); }
