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
#include "core/scene/PropertyUpdate.h"

#include <cstdio>
#include <cstring>

#include "base/Clone.h"
#include "core/model/Crystal.h"
#include "core/scene/CrystalShape.h"
#include "core/scene/Scene.h"
#include "core/scene/Selection.h"

namespace {

// Works on flag fields of different widths: the operation is done in a wider type and cast back,
// so mask bits beyond the field are lost. Flags 0x05 with mask 0x04 and on = 0 become 0x01.
template <class F>
void SetBits(F &flags, int mask, int on) {
  if (on)
    flags = (F)(flags | mask);
  else
    flags = (F)(flags & ~mask);
}

// The wide signed index serves int and unsigned long callers alike. A negative value is refused
// before the cast could make it huge, and the entry is read last, once the index is known to fit.
template <class T>
bool InList(const ObjVector<T> &list, long long i) {
  return i >= 0 && (unsigned long long)i < list.size() && list[(unsigned long)i] != nullptr;
}

// Copies four bytes; in polyColour_ the fourth is the opacity. The two arrays must not overlap, as
// memcpy does not allow it.
void CopyColour(unsigned char *dst, const unsigned char *colour) { std::memcpy(dst, colour, 4); }

// Two characters at most, as "%.2s" prints them.
template <size_t N>
void SetShortSymbol(char (&dst)[N], const char *symbol) {
  // snprintf ends the text with a zero byte and never writes past the array; a null symbol is
  // stored as an empty string.
  std::snprintf(dst, N, "%.2s", symbol ? symbol : "");
}

}  // namespace

// ---------------------------------------------------------------- Crystal

void UpdateSiteFlag(Crystal &phase, unsigned long site, int mask, int on) {
  // UpdateAtomFlag carries the bits on to the site's atoms and, for masks from 0x200 up, to its
  // polyhedra. Changed polyhedra are new objects in the phase's list, so the scene's own list
  // needs RefreshSPoly afterwards, as Scene::UpdateElementFlag does.
  if (!InList(phase.sites_, site)) return;
  SetBits(RenewChild(phase.sites_, site)->flags_, mask, on);
  UpdateAtomFlag(phase, site, mask, on);
}

void UpdateSiteColor(Crystal &phase, unsigned long site, const unsigned char *colour) {
  if (!InList(phase.sites_, site) || !colour) return;
  CopyColour(RenewChild(phase.sites_, site)->colour_, colour);
}

void UpdateSitePColor(Crystal &phase, unsigned long site, const unsigned char *colour) {
  if (!InList(phase.sites_, site) || !colour) return;
  CopyColour(RenewChild(phase.sites_, site)->polyColour_, colour);
}

void UpdateSiteRadius(Crystal &phase, unsigned long site, float radius) {
  if (!InList(phase.sites_, site)) return;
  RenewChild(phase.sites_, site)->radius_ = radius;
}

void UpdateElementFlag(Crystal &phase, unsigned long type, int mask, int on) {
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    // A negative atomType_ would turn into a large unsigned number in the cast; the separate test
    // keeps such a site from matching any type.
    if (phase.sites_[s] && (unsigned long)phase.sites_[s]->atomType_ == type &&
        phase.sites_[s]->atomType_ >= 0) {
      SetBits(RenewChild(phase.sites_, s)->flags_, mask, on);
      UpdateAtomFlag(phase, s, mask, on);
    }
  }
}

void UpdateElementColor(Crystal &phase, unsigned long type, const unsigned char *colour) {
  if (!colour) return;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    if (phase.sites_[s] && phase.sites_[s]->atomType_ >= 0 &&
        (unsigned long)phase.sites_[s]->atomType_ == type)
      CopyColour(RenewChild(phase.sites_, s)->colour_, colour);
  }
}

void UpdateElementPColor(Crystal &phase, unsigned long type, const unsigned char *colour) {
  if (!colour) return;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    if (phase.sites_[s] && phase.sites_[s]->atomType_ >= 0 &&
        (unsigned long)phase.sites_[s]->atomType_ == type)
      CopyColour(RenewChild(phase.sites_, s)->polyColour_, colour);
  }
}

void UpdateElementRadius(Crystal &phase, unsigned long type, float radius) {
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    if (phase.sites_[s] && phase.sites_[s]->atomType_ >= 0 &&
        (unsigned long)phase.sites_[s]->atomType_ == type)
      RenewChild(phase.sites_, s)->radius_ = radius;
  }
}

void UpdateElementSymbol(Crystal &phase, unsigned long type, const char *symbol) {
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    if (phase.sites_[s] && phase.sites_[s]->atomType_ >= 0 &&
        (unsigned long)phase.sites_[s]->atomType_ == type)
      SetShortSymbol(RenewChild(phase.sites_, s)->symbol_, symbol);
  }
}

// Writes the opacity byte alone, so each site keeps its own polyhedron colour.
void UpdatePolyOpacity(Crystal &phase, unsigned char alpha) {
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    if (phase.sites_[s]) RenewChild(phase.sites_, s)->polyColour_[3] = alpha;
  }
}

void UpdateAtomFlag(Crystal &phase, unsigned long site, int mask, int on) {
  for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
    if (phase.atoms_[a] && phase.atoms_[a]->site_ >= 0 &&
        (unsigned long)phase.atoms_[a]->site_ == site)
      SetBits(RenewAtom(phase.atoms_, a)->flags_, mask, on);
  }
  // Smaller masks hold no polyhedron bits. For the others the division drops the low nine bits:
  // 0x200 becomes 1, 0x400 becomes 2, and 0x201 also gives 1.
  if (mask < 0x200) return;
  // The polyhedron bits of a site sit 9 bits above the polyhedron's own.
  const int polyMask = mask / 512;
  for (unsigned long k = 0; k < phase.polyhedra_.size(); k++) {
    const Polyhedron *poly = phase.polyhedra_[k];
    // A polyhedron belongs to the site of its centre atom; one whose centre index does not fit the
    // atom list is left alone.
    if (!poly || !InList(phase.atoms_, poly->centre_)) continue;
    const int centreSite = phase.atoms_[(unsigned long)poly->centre_]->site_;
    if (centreSite >= 0 && (unsigned long)centreSite == site)
      SetBits(RenewChild(phase.polyhedra_, k)->flags_, polyMask, on);
  }
}

void UpdateFaceFlag(Crystal &phase, int face, int mask, int on) {
  if (!InList(phase.faces_, face)) return;
  SetBits(RenewChild(phase.faces_, (unsigned long)face)->flags_, mask, on);
}

void UpdateFaceColor(Crystal &phase, int face, const unsigned char *colour) {
  if (!InList(phase.faces_, face) || !colour) return;
  CopyColour(RenewChild(phase.faces_, (unsigned long)face)->colour_, colour);
}

// `form` is a place in forms_, while formNumber is the id_ that the form's faces carry, and the
// two can differ. Scene::Output_object_info gets the place back by dividing id_ by the number of
// phases: with 2 phases, ids 6 and 7 both lead to form 3. The caller must pass a matching pair, as
// nothing here compares them.
void UpdateFormFlag(Crystal &phase, int form, int formNumber, int mask, int on) {
  if (!InList(phase.forms_, form)) return;
  SetBits(RenewChild(phase.forms_, (unsigned long)form)->flags_, mask, on);
  for (unsigned long f = 0; f < phase.faces_.size(); f++) {
    if (phase.faces_[f] && phase.faces_[f]->id_ == formNumber)
      SetBits(RenewChild(phase.faces_, f)->flags_, mask, on);
  }
}

// The form and each of its faces hold a colour of their own, so both are written to keep them
// alike.
void UpdateFormColor(Crystal &phase, int form, int formNumber, const unsigned char *colour) {
  if (!InList(phase.forms_, form) || !colour) return;
  CopyColour(RenewChild(phase.forms_, (unsigned long)form)->colour_, colour);
  for (unsigned long f = 0; f < phase.faces_.size(); f++) {
    if (phase.faces_[f] && phase.faces_[f]->id_ == formNumber)
      CopyColour(RenewChild(phase.faces_, f)->colour_, colour);
  }
}

// Bonds keep flags of their own, so the change to the specification is repeated on each bond made
// from it.
void UpdateSBondFlag(Crystal &phase, int spec, int mask, int on) {
  if (!InList(phase.bondSpecs_, spec)) return;
  SetBits(RenewChild(phase.bondSpecs_, (unsigned long)spec)->flags_, mask, on);
  UpdateBondFlag(phase, spec, mask, on);
}

void UpdateBondFlag(Crystal &phase, int spec, int mask, int on) {
  // Explicit connections (spec_ -1) belong to no specification, so a
  // negative or stale index selects no bond.
  if (!InList(phase.bondSpecs_, spec)) return;
  // Bonds take the low eight bits alone: a mask of 0x104 changes just 0x04 in them.
  const unsigned char byteMask = (unsigned char)mask;
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    if (phase.bonds_[b] && phase.bonds_[b]->spec_ == spec)
      SetBits(RenewChild(phase.bonds_, b)->flags_, byteMask, on);
  }
}

// Style, width, radius and colour are written to the specification alone; unlike the flags, they
// are not repeated on the bonds.
void UpdateBondStyle(Crystal &phase, int spec, int style) {
  if (!InList(phase.bondSpecs_, spec)) return;
  RenewChild(phase.bondSpecs_, (unsigned long)spec)->style_ = (unsigned char)style;
}

void UpdateBondLWidth(Crystal &phase, int spec, float width) {
  if (!InList(phase.bondSpecs_, spec)) return;
  RenewChild(phase.bondSpecs_, (unsigned long)spec)->width_ = width;
}

void UpdateBondRadius(Crystal &phase, int spec, float radius) {
  if (!InList(phase.bondSpecs_, spec)) return;
  RenewChild(phase.bondSpecs_, (unsigned long)spec)->radius_ = radius;
}

void UpdateBondColor(Crystal &phase, int spec, const unsigned char *colour) {
  if (!InList(phase.bondSpecs_, spec) || !colour) return;
  CopyColour(RenewChild(phase.bondSpecs_, (unsigned long)spec)->colour_, colour);
}

// Goes through the function for one specification, whose index check also skips null entries.
void UpdateBondsStyle(Crystal &phase, int style) {
  for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++) UpdateBondStyle(phase, (int)k, style);
}

void UpdateBondsLWidth(Crystal &phase, float width) {
  for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++)
    UpdateBondLWidth(phase, (int)k, width);
}

void UpdateBondsRadius(Crystal &phase, float radius) {
  for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++)
    UpdateBondRadius(phase, (int)k, radius);
}

void UpdateBondsColor(Crystal &phase, const unsigned char *colour) {
  for (unsigned long k = 0; k < phase.bondSpecs_.size(); k++)
    UpdateBondColor(phase, (int)k, colour);
}

// ---------------------------------------------------------------- Scene

namespace {

// The phases an operation with a phase argument acts on: all for a negative
// value, one for a valid index, none for a stale one.
bool PhaseRange(const Scene &scene, int phase, unsigned long &first, unsigned long &end) {
  // The range is half open, [first, end). On false neither value is set, so a caller must stop
  // before it reads them.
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

// Type and phase are checked before the first write, so a stale index changes nothing. The type's
// own entry changes even when `phase` picks a single crystal. The :: is needed because the member
// hides the free function of the same name.
void Scene::UpdateElementFlag(unsigned long type, int mask, int on, int phase) {
  unsigned long first, end;
  if (!InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end)) return;
  SetBits(RenewChild(atomTypes_, type)->flags_, mask, on);
  for (unsigned long p = first; p < end; p++) ::UpdateElementFlag(*phases_[p], type, mask, on);
  // The phases now hold fresh copies of the changed polyhedra, while polyhedra_ still refers to
  // the old objects; refilling it makes both name the same ones.
  if (mask >= 0x200) RefreshSPoly();
}

void Scene::UpdateElementColor(unsigned long type, const unsigned char *colour, int phase) {
  unsigned long first, end;
  if (!colour || !InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end))
    return;
  CopyColour(RenewChild(atomTypes_, type)->colour_, colour);
  for (unsigned long p = first; p < end; p++) ::UpdateElementColor(*phases_[p], type, colour);
}

void Scene::UpdateElementPColor(unsigned long type, const unsigned char *colour, int phase) {
  unsigned long first, end;
  if (!colour || !InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end))
    return;
  CopyColour(RenewChild(atomTypes_, type)->polyColour_, colour);
  for (unsigned long p = first; p < end; p++) ::UpdateElementPColor(*phases_[p], type, colour);
}

void Scene::UpdateElementRadius(unsigned long type, float radius, int phase) {
  unsigned long first, end;
  if (!InList(atomTypes_, (long long)type) || !PhaseRange(*this, phase, first, end)) return;
  RenewChild(atomTypes_, type)->radius_ = radius;
  for (unsigned long p = first; p < end; p++) ::UpdateElementRadius(*phases_[p], type, radius);
}

// The phase argument is ignored: the symbol goes to the sites of this type in all phases, so they
// agree with the type's entry.
void Scene::UpdateElementSymbol(unsigned long type, const char *symbol, int) {
  if (!InList(atomTypes_, (long long)type)) return;
  SetShortSymbol(RenewChild(atomTypes_, type)->symbol_, symbol);
  for (unsigned long p = 0; p < phases_.size(); p++)
    ::UpdateElementSymbol(*phases_[p], type, symbol);
}

void Scene::UpdatePolyOpacity(unsigned char alpha) {
  // The style is the scene's own value, not shared with the history.
  style_.polyColour_[3] = alpha;
  // Style, atom types and sites each store an opacity, and all three levels get the same value.
  for (unsigned long t = 0; t < atomTypes_.size(); t++) {
    if (atomTypes_[t]) RenewChild(atomTypes_, t)->polyColour_[3] = alpha;
  }
  for (unsigned long p = 0; p < phases_.size(); p++) ::UpdatePolyOpacity(*phases_[p], alpha);
}

// Unlike a colour, the distance decides where the form's faces lie, so the crystal shape is
// calculated again at once.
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

// The style holds the scene-wide value, and it also overwrites whatever colours single
// specifications had. The three functions after this one work the same way.
void Scene::UpdateBondsColor(const unsigned char *colour) {
  if (!colour) return;
  CopyColour(style_.bondColour_, colour);
  for (unsigned long p = 0; p < phases_.size(); p++) ::UpdateBondsColor(*phases_[p], colour);
}

void Scene::UpdateBondsRadius(float radius) {
  style_.bondRadius_ = radius;
  for (unsigned long p = 0; p < phases_.size(); p++) ::UpdateBondsRadius(*phases_[p], radius);
}

void Scene::UpdateBondsLWidth(float width) {
  style_.bondLineWidth_ = width;
  for (unsigned long p = 0; p < phases_.size(); p++) ::UpdateBondsLWidth(*phases_[p], width);
}

void Scene::UpdateBondsStyle(int style) {
  style_.bondStyle_ = style;
  for (unsigned long p = 0; p < phases_.size(); p++) ::UpdateBondsStyle(*phases_[p], style);
}

void Scene::UpdateBondsProperties(XStyle &style) {
  // Copies first: `style` may be this scene's own style.
  unsigned char colour[4];
  // Without the local array, a call with the scene's own style would make UpdateBondsColor copy
  // bondColour_ onto itself, an overlap that memcpy does not allow.
  CopyColour(colour, style.bondColour_);
  const float radius = style.bondRadius_;
  const float width = style.bondLineWidth_;
  const int bondStyle = style.bondStyle_;
  UpdateBondsColor(colour);
  UpdateBondsRadius(radius);
  UpdateBondsLWidth(width);
  UpdateBondsStyle(bondStyle);
}

// The scene's list refers to the same objects as the phases' lists. It is refilled in phase order,
// so an index taken from the earlier, differently sorted list may now mean another polyhedron.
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

// Returns the number of selected atoms, bonds and polyhedra, including those that were hidden
// already. SELECTED stays set on them, and crystal faces are not touched.
unsigned Scene::HideObjs() {
  unsigned count = 0;
  for (unsigned long p = 0; p < phases_.size(); p++) {
    Crystal &phase = *phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      // The flag is tested on the shared object, so an atom that is not selected is never copied.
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
  // k is a place in the scene's list, not in a phase's list, which is why the renewal below is
  // given the scene.
  for (unsigned long k = 0; k < polyhedra_.size(); k++) {
    if (polyhedra_[k] && (polyhedra_[k]->flags_ & Polyhedron::SELECTED)) {
      RenewScenePolyhedron(*this, k)->flags_ &= (unsigned char)~Polyhedron::SHOWN;
      count++;
    }
  }
  // With the picks dropped, Output_obj_info prints nothing until something is picked again.
  pickCount_ = 0;
  return count;
}

// Shows every hidden object and clears every selection.
unsigned Scene::reset_all_deleted_objects() { return ResetSelection(*this, true); }
