#include "core/scene/Scene.h"

#include <cctype>
#include <cstring>

#include "base/Clone.h"
#include "core/scene/DefaultStyle.h"

void (*Scene::compileDisplayLists_)(Scene &, GLContext &) = nullptr;
void (*Scene::reapplyStoredStates_)(const std::string &, Scene &) = nullptr;

Scene::Scene(int withPhase)
    : formatCode_(0),
      translation_{0.0f, 0.0f},
      viewSpare_(0.0f),
      centre_{0.0f, 0.0f, 0.0f},
      zoom_(1.0f),
      scale_(0.0),
      dataFlags_(0),
      modified_(0),
      changeFlags_(0),
      pickCount_(0),
      pickKind_{0, 0, 0, 0},
      pickIndex_{0, 0, 0, 0},
      pickPhase_{0, 0, 0, 0},
      atomCount_(0),
      bondCount_(0),
      polyhedronCount_(0),
      planeCount_(0),
      faceCount_(0),
      dataRange_{0.0f, 0.0f},
      textureRange_{0.0f, 0.0f},
      textureColourRange_{0.0f, 0.0f},
      isoSignMode_(0) {
  if (withPhase) phases_.add(new Crystal(3));
  isosurface_.set(new Isosurf);
  Initialize();
  atomTypes_.clear();
}

Scene *Scene::Clone(unsigned flags) {
  Scene *s = new Scene(*this);
  // Phases of their own for flags 2 and up; the objects inside each phase
  // stay shared except for the lists the phase's Clone copies.
  if (flags >= 2) {
    for (unsigned long i = 0; i < s->phases_.size(); i++)
      s->phases_.replace(i, s->phases_[i]->Clone(flags));
  }
  s->changeFlags_ = flags;
  return s;
}

void Scene::Initialize() {
  modified_ = 0;
  changeFlags_ = 0;
  pickCount_ = 0;
  formatCode_ = 0;
  atomCount_ = bondCount_ = polyhedronCount_ = planeCount_ = faceCount_ = 0;
  zoom_ = 1.0f;
  style_ = DefaultStyle();
  style_.flags_ |= XStyle::NewSceneBits;
  dataFlags_ = 0;
  // An empty range (minimum above maximum) that the first grid value read
  // replaces at both ends.
  dataRange_[0] = 1e30f;
  dataRange_[1] = -1e30f;
  textureRange_[0] = textureRange_[1] = 0.0f;
}

void Scene::ResetDataFlag() {
  unsigned char all = 0;
  for (unsigned long i = 0; i < phases_.size(); i++) {
    Crystal *phase = phases_[i];
    unsigned char flags = 0;
    // A molecule's cell carries latticeId_ -1: it has no lattice.
    if (phase->cell_.latticeId_ >= 0) flags |= Crystal::HAS_CELL;
    if (!phase->sites_.empty()) flags |= Crystal::HAS_SITES;
    const VolData *vol = phase->volData_.get();
    if (vol && vol->HasData()) flags |= Crystal::HAS_GRID;
    if (vol && vol->HasTexture()) flags |= Crystal::HAS_TEXTURE;
    if (!phase->forms_.empty()) flags |= Crystal::HAS_FORMS;
    phase->contentFlags_ = flags;
    all |= flags;
  }
  dataFlags_ = all;
}

static_assert(sizeof(XSite::symbol_) <= sizeof(Element::symbol_),
              "an atom type holds the whole symbol of its sites");

// Site symbols are "Xx": the first letter upper case, the second lower case.
static void NormaliseSymbol(const char *in, char *out, size_t size) {
  size_t n = 0;
  while (n + 1 < size && in[n] != '\0') {
    out[n] = in[n];
    n++;
  }
  std::memset(out + n, 0, size - n);
  if (out[0] == '\0') return;
  out[0] = (char)std::toupper((unsigned char)out[0]);
  out[1] = (char)std::tolower((unsigned char)out[1]);
}

// The site at position i of the phase, ready to be written: a site that
// another list also holds (an undo entry's phase, say) is first replaced here
// by a copy, so that the other holder keeps the site as it was.
static XSite *WritableSite(Crystal &phase, unsigned long i) {
  XSite *site = phase.sites_[i];
  return site->GetRefCount() > 1 ? RenewChild(phase.sites_, i) : site;
}

// Gives the site its type's radius and colours (the site's alpha stays) and
// marks them as its own.
static void TakeTypeLook(XSite &site, const Element &type) {
  site.radius_ = type.radius_;
  std::memcpy(site.colour_, type.colour_, 3);
  std::memcpy(site.polyColour_, type.polyColour_, 4);
  site.flags_ |= XSite::OWN_LOOK;
}

void Scene::update_atom_type(bool) {
  // First pass: every site is linked to the type of its symbol; symbols
  // without a type get a new one, filled from the element table with this
  // scene's radii type and polyhedron opacity.
  for (unsigned long p = 0; p < phases_.size(); p++) {
    Crystal &phase = *phases_[p];
    for (unsigned long s = 0; s < phase.sites_.size(); s++) {
      const XSite *site = phase.sites_[s];
      char symbol[sizeof site->symbol_];
      NormaliseSymbol(site->symbol_, symbol, sizeof symbol);

      long type = -1;
      for (unsigned long k = 0; k < atomTypes_.size(); k++) {
        if (std::strcmp(atomTypes_[k]->symbol_, symbol) == 0) {
          type = (long)k;
          break;
        }
      }
      bool created = false;
      if (type < 0 && atomTypes_.size() < kMaxAtomTypes) {
        Element *element = new Element;
        element->SetProperty(symbol, style_.radiiType_, style_.polyColour_[3]);
        // The type carries the site's whole symbol: the table lookup above
        // uses its first two letters, but a type named "Fe" would never
        // match a site "Fe3+" again, and the second pass would drop it
        // while sites still point at it.
        std::memset(element->symbol_, 0, sizeof element->symbol_);
        std::memcpy(element->symbol_, symbol, std::strlen(symbol));
        atomTypes_.add(element);
        type = (long)atomTypes_.size() - 1;
        created = true;
      }

      const bool ownLook = (site->flags_ & XSite::OWN_LOOK) != 0;
      const bool changes = site->colour_[3] != 255 || std::strcmp(site->symbol_, symbol) != 0 ||
                           (type >= 0 && (site->atomType_ != (int)type || !ownLook));
      if (!changes) continue;

      XSite *w = WritableSite(phase, s);
      w->colour_[3] = 255;
      std::memcpy(w->symbol_, symbol, sizeof w->symbol_);
      if (type < 0) continue;  // no room for another type
      w->atomType_ = (int)type;
      if (!ownLook) {
        TakeTypeLook(*w, *atomTypes_[(unsigned long)type]);
        if (created) w->flags_ |= XSite::POLY_SHOWN | XSite::SHOWN;
      }
    }
  }

  // Second pass: types that no site uses any more are dropped and the type
  // indices above them close the gap. A type's number is its position in
  // the list; the element record has no field of its own for it.
  for (unsigned long i = 0; i < atomTypes_.size();) {
    const char *symbol = atomTypes_[i]->symbol_;
    bool used = false;
    for (unsigned long p = 0; p < phases_.size() && !used; p++) {
      const ObjVector<XSite> &sites = phases_[p]->sites_;
      for (unsigned long s = 0; s < sites.size() && !used; s++)
        used = std::strcmp(sites[s]->symbol_, symbol) == 0;
    }
    if (used) {
      i++;
      continue;
    }
    for (unsigned long p = 0; p < phases_.size(); p++) {
      Crystal &phase = *phases_[p];
      for (unsigned long s = 0; s < phase.sites_.size(); s++)
        if (phase.sites_[s]->atomType_ > (int)i) WritableSite(phase, s)->atomType_--;
    }
    atomTypes_.remove(i);
  }
}

void Scene::CheckElementNo() {
  for (unsigned long i = 0; i < atomTypes_.size(); i++) {
    const Element &current = *atomTypes_[i];
    if (current.number_ != 0) continue;
    // Every row is looked at, so the last row of the symbol decides.
    int number = 0;
    for (unsigned long r = 0; r < Element::dPar.size(); r++) {
      const ElementData &row = *Element::dPar[r];
      if (std::strcmp(row.symbol_, current.symbol_) == 0) number = row.number_;
    }
    if (number == 0) continue;
    // Undo entries share the types; they keep theirs as they were.
    Element *type = atomTypes_[i]->GetRefCount() > 1 ? RenewChild(atomTypes_, i) : atomTypes_[i];
    type->number_ = number;
  }
}

void Scene::NotifyChange(unsigned flags) {
  if (flags & PHASES_CHANGED) {
    ObjVector<CrystalBase> phases;
    for (unsigned long i = 0; i < phases_.size(); i++) phases.add(phases_[i]);
    for (unsigned long d = 0; d < dataSets_.size(); d++) {
      // A data set that an undo entry shares keeps its records there: the
      // entry's phases still carry the old numbering.
      DataSet *set = dataSets_[d]->GetRefCount() > 1 ? RenewChild(dataSets_, d) : dataSets_[d];
      set->UpdatePhases(phases);
    }
    for (unsigned long i = 0; i < phases_.size(); i++) phases_[i]->phaseIndex_ = (int)i;
  }
  if (flags & ARROWS_CHANGED) {
    for (unsigned long i = 0; i < phases_.size(); i++) phases_[i]->ResetArrowIDforSite();
    for (unsigned long i = 0; i < phases_.size(); i++) phases_[i]->ResetArrowIDforAtom();
  }
}
