// Display-property updates must leave undo entries (clones taken before the
// change) as they were, change the current scene, and ignore stale indices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/CrystalShape.h"
#include "core/scene/PropertyUpdate.h"
#include "core/scene/Scene.h"

namespace {

// Builds a small scene by hand, applies property updates to it, and compares the result with a
// clone taken just before. Fill gives the fixed start state, Cases pairs each update with a check
// of the new state, and Dump turns a scene into text so that two states can be compared whole. The
// order Fill, Clone, update matters: the clone holds the same sites, faces and forms as the scene,
// so an update has to put a new object into the scene's lists instead of writing into the shared
// one. Further tests cover stale indices, hiding and resetting, and a crystal shape computed from
// a symmetry-expanded form.
const unsigned char kRed[4] = {255, 0, 0, 128};

// Every display property the updates touch, of every object of the scene, as
// text: two scenes show the same state when their dumps are equal.
std::string Dump(Scene &scene) {
  // The text leaves out the scene's style_, pickCount_, centre and scale, and the distances of
  // faces. A test that depends on one of these has to check it directly.
  std::string out;
  char line[256];
  // std::to_string takes the unsigned char as an int, so a component is written as a number
  // ("255,0,0,128") and not as a raw character.
  auto colour = [](const unsigned char *c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
           std::to_string(c[3]);
  };
  for (unsigned long t = 0; t < scene.atomTypes_.size(); t++) {
    const Element &e = *scene.atomTypes_[t];
    // Flags are printed in hex here and for sites, rules, forms and faces, but in decimal for
    // atoms, bonds and polyhedra: an atom with 0x101 reads 257 in a failed comparison.
    std::snprintf(line, sizeof line, "T%lu %s %x %g ", t, e.symbol_, e.flags_, e.radius_);
    out += line + colour(e.colour_) + " " + colour(e.polyColour_) + "\n";
  }
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    Crystal &ph = *scene.phases_[p];
    for (unsigned long s = 0; s < ph.sites_.size(); s++) {
      const XSite &x = *ph.sites_[s];
      std::snprintf(line, sizeof line, "P%lu S%lu %s %x %g ", p, s, x.symbol_, x.flags_, x.radius_);
      out += line + colour(x.colour_) + " " + colour(x.polyColour_) + "\n";
    }
    for (unsigned long a = 0; a < ph.atoms_.size(); a++)
      out += "P" + std::to_string(p) + " A" + std::to_string(a) + " " +
             std::to_string(ph.atoms_[a]->flags_) + "\n";
    for (unsigned long b = 0; b < ph.bonds_.size(); b++)
      out += "P" + std::to_string(p) + " B" + std::to_string(b) + " " +
             std::to_string(ph.bonds_[b]->flags_) + "\n";
    for (unsigned long k = 0; k < ph.bondSpecs_.size(); k++) {
      const BondSpec &bs = *ph.bondSpecs_[k];
      std::snprintf(line, sizeof line, "P%lu R%lu %x %d %g %g ", p, k, bs.flags_, bs.style_,
                    bs.radius_, bs.width_);
      out += line + colour(bs.colour_) + "\n";
    }
    for (unsigned long k = 0; k < ph.polyhedra_.size(); k++)
      out += "P" + std::to_string(p) + " Y" + std::to_string(k) + " " +
             std::to_string(ph.polyhedra_[k]->flags_) + "\n";
    for (unsigned long k = 0; k < ph.forms_.size(); k++) {
      std::snprintf(line, sizeof line, "P%lu F%lu %x %g ", p, k, ph.forms_[k]->flags_,
                    ph.forms_[k]->dist_);
      out += line + colour(ph.forms_[k]->colour_) + "\n";
    }
    for (unsigned long k = 0; k < ph.faces_.size(); k++) {
      std::snprintf(line, sizeof line, "P%lu G%lu %x ", p, k, ph.faces_[k]->flags_);
      out += line + colour(ph.faces_[k]->colour_) + "\n";
    }
  }
  // The scene keeps its own lists of polyhedra and faces beside those of the phases. They are
  // dumped separately because they can still hold an old object after the phase's list got a new
  // one.
  for (unsigned long k = 0; k < scene.polyhedra_.size(); k++)
    out += "SY" + std::to_string(k) + " " + std::to_string(scene.polyhedra_[k]->flags_) + "\n";
  for (unsigned long k = 0; k < scene.faces_.size(); k++)
    out += "SG" + std::to_string(k) + " " + std::to_string(scene.faces_[k]->flags_) + "\n";
  return out;
}

// Two phases, each with sites of types 0 (Fe) and 1 (O) plus a second Fe
// site, two atoms per site, a bond per bond specification, a polyhedron
// around the first atom of each site, two forms with two faces each.
void Fill(Scene &scene) {
  const char *symbols[2] = {"Fe", "O"};
  for (int t = 0; t < 2; t++) {
    Element *e = new Element;
    std::snprintf(e->symbol_, sizeof e->symbol_, "%s", symbols[t]);
    e->radius_ = 1.0f + t;
    // 0x201 is 0x1 (shown) together with 0x200 (polyhedra shown). The sites below start with the
    // same value, while atoms, bonds and polyhedra carry just 0x1.
    e->flags_ = 0x201;
    scene.atomTypes_.add(e);
  }
  const int nPhases = 2;
  for (int p = 0; p < nPhases; p++) {
    Crystal *ph = new Crystal(3);
    // Sites 0 and 2 share type 0, so an update by element has to reach two sites that are not
    // neighbours in the list and skip site 1 between them.
    const int siteTypes[3] = {0, 1, 0};
    for (int s = 0; s < 3; s++) {
      XSite *site = new XSite;
      site->SetSymbol(symbols[siteTypes[s]]);
      site->atomType_ = siteTypes[s];
      site->flags_ = 0x201;
      site->radius_ = 0.5f;
      // All four bytes start at 0, so both the 255 in the first byte of kRed and the 128 in its
      // last one show up as a change.
      std::memset(site->colour_, 0, 4);
      std::memset(site->polyColour_, 0, 4);
      ph->sites_.add(site);
      // Atoms 2 * s and 2 * s + 1 belong to site s. The checks rely on this: site 1 owns atoms 2
      // and 3, site 2 owns atoms 4 and 5.
      for (int k = 0; k < 2; k++) {
        XAtom *atom = new XAtom(s);
        atom->flags_ = 0x1;
        ph->atoms_.add(atom);
      }
      // One polyhedron per site, so polyhedron s of a phase belongs to site s. Its centre is atom
      // 2 * s, the first of that site.
      Polyhedron *poly = new Polyhedron(p, 2 * s, s);
      poly->flags_ = 0x1;
      ph->polyhedra_.add(poly);
    }
    for (int k = 0; k < 2; k++) {
      BondSpec *spec = new BondSpec;
      spec->flags_ = 0x1;
      ph->bondSpecs_.add(spec);
      Bond *bond = new Bond;
      // Bond k comes from rule k, so hiding one rule should change exactly the bond with the same
      // index.
      bond->spec_ = k;
      bond->flags_ = 0x1;
      ph->bonds_.add(bond);
    }
    // This is bond 2 of the phase. It follows no rule, so hiding a rule must leave it shown.
    Bond *explicitBond = new Bond;  // spec_ -1: an explicit connection
    explicitBond->flags_ = 0x1;
    ph->bonds_.add(explicitBond);
    for (int f = 0; f < 2; f++) {
      Form *form = new Form;
      form->dist_ = 1.0;
      form->flags_ = 0;
      std::memset(form->colour_, 0, 4);
      ph->forms_.add(form);
      const double plane[4] = {1, 0, 0, 1};
      // The first argument is the scene-wide form number, form index times number of phases plus
      // phase index: form 1 of phase 1 gets 1 * 2 + 1 = 3. Each form adds two faces in a row, so
      // faces 0 and 1 belong to form 0 and faces 2 and 3 to form 1.
      for (int k = 0; k < 2; k++) ph->faces_.add(new Face(f * nPhases + p, plane, *form));
    }
    scene.phases_.add(ph);
  }
  // Both lists are gathered from the phases, so this comes after every phase is complete. Phase 0
  // comes first: with three polyhedra and four faces per phase, entry 4 of polyhedra_ is
  // polyhedron 1 of phase 1, and entry 6 of faces_ is face 2 of phase 1.
  scene.RefreshSPoly();
  scene.RefreshSFace();
}

// One update with its expected result. The update runs after the clone is taken, and the check
// runs on the same scene right after it.
struct UpdateCase {
  const char *name;
  std::function<void(Scene &)> update;
  std::function<void(Scene &)> check;  // the new state on the current scene
};

// The table is built at the first call and then kept, so the returned reference stays valid. A new
// case has to change something that Dump prints, because the test also requires the scene's text
// to differ afterwards.
const std::vector<UpdateCase> &Cases() {
  static const std::vector<UpdateCase> cases = {
      {"site flag", [](Scene &s) { UpdateSiteFlag(*s.phases_[0], 1, 0x100, 1); },
       [](Scene &s) {
         // The site goes from 0x201 to 0x301, and its atoms 2 and 3 follow from 0x1 to 0x101. Atom
         // 0 belongs to site 0 and keeps its flags.
         EXPECT_EQ(s.phases_[0]->sites_[1]->flags_, 0x301);
         EXPECT_EQ(s.phases_[0]->atoms_[2]->flags_, 0x101);
         EXPECT_EQ(s.phases_[0]->atoms_[3]->flags_, 0x101);
         EXPECT_EQ(s.phases_[0]->atoms_[0]->flags_, 0x1);
       }},
      {"site colour", [](Scene &s) { UpdateSiteColor(*s.phases_[0], 0, kRed); },
       [](Scene &s) { EXPECT_EQ(s.phases_[0]->sites_[0]->colour_[0], 255); }},
      {"site polyhedron colour", [](Scene &s) { UpdateSitePColor(*s.phases_[1], 2, kRed); },
       [](Scene &s) { EXPECT_EQ(s.phases_[1]->sites_[2]->polyColour_[3], 128); }},
      {"site radius", [](Scene &s) { UpdateSiteRadius(*s.phases_[0], 2, 3.5f); },
       [](Scene &s) { EXPECT_EQ(s.phases_[0]->sites_[2]->radius_, 3.5f); }},
      {"site polyhedron hidden", [](Scene &s) { UpdateSiteFlag(*s.phases_[0], 2, 0x200, 0); },
       [](Scene &s) {
         // Clearing 0x200 at site 2 takes the 0x1 from polyhedron 2. Polyhedron 0 stays shown
         // although its site has the same element, since this update goes by site.
         EXPECT_EQ(s.phases_[0]->polyhedra_[2]->flags_, 0);
         EXPECT_EQ(s.phases_[0]->polyhedra_[0]->flags_, 1);
         // The scene's list still holds the old polyhedron until refreshed.
         EXPECT_EQ(s.polyhedra_[2]->flags_, 1);
       }},
      {"phase element radius", [](Scene &s) { UpdateElementRadius(*s.phases_[1], 0, 2.5f); },
       [](Scene &s) {
         // The free function works on one phase and takes an atom type, not a site: type 0 reaches
         // sites 0 and 2, while the O site keeps its 0.5.
         EXPECT_EQ(s.phases_[1]->sites_[0]->radius_, 2.5f);
         EXPECT_EQ(s.phases_[1]->sites_[2]->radius_, 2.5f);
         EXPECT_EQ(s.phases_[1]->sites_[1]->radius_, 0.5f);
       }},
      {"poly opacity", [](Scene &s) { s.UpdatePolyOpacity(77); },
       [](Scene &s) {
         // The opacity is the fourth byte of a polyhedron colour. It has to arrive at three
         // levels: the scene's style, the atom types and the sites of the phases.
         EXPECT_EQ(s.style_.polyColour_[3], 77);
         EXPECT_EQ(s.atomTypes_[1]->polyColour_[3], 77);
         EXPECT_EQ(s.phases_[1]->sites_[1]->polyColour_[3], 77);
       }},
      {"element colour all phases", [](Scene &s) { s.UpdateElementColor(1, kRed, -1); },
       [](Scene &s) {
         // A phase index of -1 stands for all phases, so site 1 changes in both. Site 0 is Fe and
         // stays black.
         EXPECT_EQ(s.atomTypes_[1]->colour_[0], 255);
         EXPECT_EQ(s.phases_[0]->sites_[1]->colour_[0], 255);
         EXPECT_EQ(s.phases_[1]->sites_[1]->colour_[0], 255);
         EXPECT_EQ(s.phases_[1]->sites_[0]->colour_[0], 0);
       }},
      {"element polyhedron colour", [](Scene &s) { s.UpdateElementPColor(0, kRed, 1); },
       [](Scene &s) {
         // The atom type belongs to the whole scene and changes even when a single phase is named.
         // Among the sites, just those of phase 1 follow.
         EXPECT_EQ(s.atomTypes_[0]->polyColour_[0], 255);
         EXPECT_EQ(s.phases_[1]->sites_[2]->polyColour_[0], 255);
         EXPECT_EQ(s.phases_[0]->sites_[2]->polyColour_[0], 0);
       }},
      {"element radius", [](Scene &s) { s.UpdateElementRadius(1, 4.0f, -1); },
       [](Scene &s) {
         EXPECT_EQ(s.atomTypes_[1]->radius_, 4.0f);
         EXPECT_EQ(s.phases_[0]->sites_[1]->radius_, 4.0f);
       }},
      {"element polyhedra off", [](Scene &s) { s.UpdateElementFlag(0, 0x200, 0, -1); },
       [](Scene &s) {
         EXPECT_EQ(s.atomTypes_[0]->flags_, 0x1);
         for (int p = 0; p < 2; p++) {
           Crystal &ph = *s.phases_[p];
           // Both Fe sites drop from 0x201 to 0x1. Their atoms (2 * site gives 0 and 4) stay
           // shown, because 0x200 concerns the polyhedra alone.
           for (int site : {0, 2}) {
             EXPECT_EQ(ph.sites_[site]->flags_, 0x1);
             EXPECT_EQ(ph.atoms_[2 * site]->flags_, 0x1);
             EXPECT_EQ(ph.polyhedra_[site]->flags_, 0);
           }
           EXPECT_EQ(ph.sites_[1]->flags_, 0x201);
           EXPECT_EQ(ph.polyhedra_[1]->flags_, 1);
         }
         // polyhedra_ holds the renewed polyhedra.
         ASSERT_EQ(s.polyhedra_.size(), 6u);
         // Pointers are compared, not flags: entry 4 must be the very object at phase 1, index 1.
         // An old polyhedron left in the scene's list would fail here.
         for (unsigned long k = 0; k < 6; k++)
           EXPECT_EQ(s.polyhedra_[k], s.phases_[k / 3]->polyhedra_[k % 3]);
       }},
      {"element shown in phase 0 only", [](Scene &s) { s.UpdateElementFlag(1, 0x1, 0, 0); },
       [](Scene &s) {
         // Clearing 0x1 leaves 0x200 at the atom type and at the site of phase 0, and turns that
         // site's atoms off. Phase 1 keeps 0x201 although the shared atom type has changed.
         EXPECT_EQ(s.atomTypes_[1]->flags_, 0x200);
         EXPECT_EQ(s.phases_[0]->sites_[1]->flags_, 0x200);
         EXPECT_EQ(s.phases_[0]->atoms_[3]->flags_, 0);
         EXPECT_EQ(s.phases_[1]->sites_[1]->flags_, 0x201);
         EXPECT_EQ(s.phases_[1]->atoms_[3]->flags_, 0x1);
       }},
      {"element symbol", [](Scene &s) { s.UpdateElementSymbol(0, "Mnxy", 1); },
       [](Scene &s) {
         // The symbol is cut to its first two characters, "Mnxy" to "Mn". Sites of both phases
         // take it even though the call passes 1 as its last argument.
         EXPECT_STREQ(s.atomTypes_[0]->symbol_, "Mn");
         for (int p = 0; p < 2; p++) {
           EXPECT_STREQ(s.phases_[p]->sites_[0]->symbol_, "Mn");
           EXPECT_STREQ(s.phases_[p]->sites_[2]->symbol_, "Mn");
           EXPECT_STREQ(s.phases_[p]->sites_[1]->symbol_, "O");
         }
       }},
      {"bond rule hidden", [](Scene &s) { UpdateSBondFlag(*s.phases_[1], 1, 0x1, 0); },
       [](Scene &s) {
         EXPECT_EQ(s.phases_[1]->bondSpecs_[1]->flags_, 0);
         EXPECT_EQ(s.phases_[1]->bonds_[1]->flags_, 0);
         EXPECT_EQ(s.phases_[1]->bonds_[0]->flags_, 1);
         EXPECT_EQ(s.phases_[1]->bonds_[2]->flags_, 1);  // explicit connection
       }},
      {"bond rule style and sizes",
       [](Scene &s) {
         UpdateBondStyle(*s.phases_[0], 0, 3);
         UpdateBondLWidth(*s.phases_[0], 0, 2.0f);
         UpdateBondRadius(*s.phases_[0], 1, 0.3f);
         UpdateBondColor(*s.phases_[0], 1, kRed);
       },
       [](Scene &s) {
         EXPECT_EQ(s.phases_[0]->bondSpecs_[0]->style_, 3);
         EXPECT_EQ(s.phases_[0]->bondSpecs_[0]->width_, 2.0f);
         EXPECT_EQ(s.phases_[0]->bondSpecs_[1]->radius_, 0.3f);
         EXPECT_EQ(s.phases_[0]->bondSpecs_[1]->colour_[0], 255);
       }},
      {"all bond rules",
       [](Scene &s) {
         // Starting from a copy of the scene's style keeps its other settings; just the four bond
         // values differ when it is handed back.
         XStyle style = s.style_;
         std::memcpy(style.bondColour_, kRed, 4);
         style.bondRadius_ = 0.25f;
         style.bondLineWidth_ = 3.0f;
         style.bondStyle_ = 2;
         s.UpdateBondsProperties(style);
       },
       [](Scene &s) {
         EXPECT_EQ(s.style_.bondColour_[0], 255);
         EXPECT_EQ(s.style_.bondRadius_, 0.25f);
         EXPECT_EQ(s.style_.bondLineWidth_, 3.0f);
         EXPECT_EQ(s.style_.bondStyle_, 2);
         for (int p = 0; p < 2; p++)
           for (int k = 0; k < 2; k++) {
             const BondSpec &bs = *s.phases_[p]->bondSpecs_[k];
             EXPECT_EQ(bs.colour_[3], 128);
             EXPECT_EQ(bs.radius_, 0.25f);
             EXPECT_EQ(bs.width_, 3.0f);
             EXPECT_EQ(bs.style_, 2);
           }
       }},
      // Form 1 of phase 1 in a scene of two phases: form number 1 * 2 + 1.
      {"form colour with its faces",
       [](Scene &s) { UpdateFormColor(*s.phases_[1], 1, 1 * 2 + 1, kRed); },
       [](Scene &s) {
         Crystal &ph = *s.phases_[1];
         EXPECT_EQ(ph.forms_[1]->colour_[0], 255);
         EXPECT_EQ(ph.forms_[0]->colour_[0], 0);
         // Faces are found by the form number they carry. Number 3 matches faces 2 and 3 of phase
         // 1; the faces of phase 0 carry 0 and 2.
         for (int k = 0; k < 4; k++) EXPECT_EQ(ph.faces_[k]->colour_[0], k >= 2 ? 255 : 0);
         for (int k = 0; k < 4; k++) EXPECT_EQ(s.phases_[0]->faces_[k]->colour_[0], 0);
       }},
      {"form label with its faces", [](Scene &s) { UpdateFormFlag(*s.phases_[0], 0, 0, 0x100, 1); },
       [](Scene &s) {
         Crystal &ph = *s.phases_[0];
         EXPECT_EQ(ph.forms_[0]->flags_, 0x100);
         for (int k = 0; k < 4; k++) EXPECT_EQ(ph.faces_[k]->flags_, k < 2 ? 0x100 : 0);
       }},
      {"face flag and colour",
       [](Scene &s) {
         // Two updates hit the same face one after the other, so the second has to keep the flag
         // set by the first.
         UpdateFaceFlag(*s.phases_[0], 3, 0x2, 1);
         UpdateFaceColor(*s.phases_[0], 3, kRed);
       },
       [](Scene &s) {
         EXPECT_EQ(s.phases_[0]->faces_[3]->flags_, 0x2);
         EXPECT_EQ(s.phases_[0]->faces_[3]->colour_[0], 255);
       }},
      {"hide selected",
       [](Scene &s) {
         // Selections set in place before the undo entry is taken would be
         // part of its state; here they are set through the updates.
         UpdateSiteFlag(*s.phases_[0], 0, 0x2, 1);
         UpdateBondFlag(*s.phases_[1], 0, 0x2, 1);
         // Mask 0x400 selects the polyhedra of an element: for type 1 in phase 1 this sets 0x2 on
         // polyhedron 1.
         s.UpdateElementFlag(1, 0x400, 1, 1);
         // The four are atoms 0 and 1 of the selected site, the bond and the polyhedron.
         EXPECT_EQ(s.HideObjs(), 4u);
       },
       [](Scene &s) {
         // Hiding clears 0x1 and leaves the selection bit, so the flags go from 0x3 to 0x2.
         EXPECT_EQ(s.phases_[0]->atoms_[0]->flags_, 0x2);
         EXPECT_EQ(s.phases_[0]->atoms_[1]->flags_, 0x2);
         EXPECT_EQ(s.phases_[1]->bonds_[0]->flags_, 0x2);
         EXPECT_EQ(s.phases_[1]->polyhedra_[1]->flags_, 0x2);
         EXPECT_EQ(s.polyhedra_[4], s.phases_[1]->polyhedra_[1]);
         EXPECT_EQ(s.pickCount_, 0);
       }},
  };
  return cases;
}

class PropertyUpdate : public ::testing::Test {};

// The central property: an undo entry taken before an update keeps the old
// state of every object; the current scene shows the new one.
TEST_F(PropertyUpdate, UndoEntryKeepsItsStateWhileTheSceneChanges) {
  for (const UpdateCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    Scene scene(0);
    Fill(scene);
    const std::string before = Dump(scene);
    // Taken after Fill and before the update. From here on both scenes refer to the same objects
    // until an update replaces one of them.
    Scene *history = scene.Clone(2);
    c.update(scene);
    c.check(scene);
    EXPECT_EQ(Dump(*history), before);
    // Without this line an update that does nothing would pass the comparison of the history.
    EXPECT_NE(Dump(scene), before);
    Object::Release(history);
  }
}

TEST_F(PropertyUpdate, RenewedObjectIsANewObjectOnlyInTheCurrentScene) {
  Scene scene(0);
  Fill(scene);
  Scene *history = scene.Clone(2);
  // The plain pointer stays usable after the update, because the history still holds a reference
  // to the old site.
  const XSite *old = scene.phases_[0]->sites_[0];
  UpdateSiteColor(*scene.phases_[0], 0, kRed);
  EXPECT_NE(scene.phases_[0]->sites_[0], old);
  EXPECT_EQ(history->phases_[0]->sites_[0], old);
  EXPECT_EQ(history->phases_[0]->sites_[0]->colour_[0], 0);
  // The untouched sites stay shared.
  EXPECT_EQ(scene.phases_[0]->sites_[1], history->phases_[0]->sites_[1]);
  Object::Release(history);
  // With the history gone the scene holds the only reference.
  EXPECT_EQ(scene.phases_[0]->sites_[0]->GetRefCount(), 1);
}

// Only polyhedron masks rebuild the scene's polyhedron list.
TEST_F(PropertyUpdate, ShownMaskLeavesThePolyhedronListAlone) {
  Scene scene(0);
  Fill(scene);
  // This sets up the difference that the test needs: the phase gets a new polyhedron while the
  // scene's list keeps the old one.
  UpdateSiteFlag(*scene.phases_[0], 1, 0x200, 0);  // renews polyhedron 1 of phase 0
  const Polyhedron *listed = scene.polyhedra_[1];
  ASSERT_NE(listed, scene.phases_[0]->polyhedra_[1]);
  scene.UpdateElementFlag(1, 0x1, 1, 0);
  EXPECT_EQ(scene.polyhedra_[1], listed);
  // The sites do not have 0x400 set, so clearing it alters no site flag, yet the list is rebuilt.
  // What counts is the mask, not whether a bit changes.
  scene.UpdateElementFlag(1, 0x400, 0, 0);
  EXPECT_EQ(scene.polyhedra_[1], scene.phases_[0]->polyhedra_[1]);
}

// Rows of the GUI that a rebuild made stale: indices past the end of their
// list (or negative) change nothing and write nowhere.
TEST_F(PropertyUpdate, StaleIndicesChangeNothing) {
  const std::vector<std::pair<const char *, std::function<void(Scene &)>>> cases = {
      {"site", [](Scene &s) {
         // Fill gives three sites, so 3 is the first index past the end, where a check that is off
         // by one would show.
         UpdateSiteFlag(*s.phases_[0], 3, 0x2, 1);
         UpdateSiteColor(*s.phases_[0], 99, kRed);
         // ~0ul is the largest unsigned long. Adding 1 to it wraps to 0, so a range check written
         // as index + 1 <= size would let it through.
         UpdateSitePColor(*s.phases_[0], ~0ul, kRed);
         UpdateSiteRadius(*s.phases_[0], 3, 9.0f);
       }},
      {"face and form", [](Scene &s) {
         UpdateFaceFlag(*s.phases_[0], 4, 0x2, 1);
         UpdateFaceColor(*s.phases_[0], -1, kRed);
         UpdateFormFlag(*s.phases_[0], 2, 0, 0x100, 1);
         UpdateFormColor(*s.phases_[0], -3, 0, kRed);
         // Each of the two index arguments is tried with 2, as there are two phases and two forms.
         // Here -1 is just another bad index and does not mean all phases.
         s.UpdateFormDist(0, 2, 5.0f);
         s.UpdateFormDist(2, 0, 5.0f);
         s.UpdateFormDist(-1, 0, 5.0f);
       }},
      {"bond rule", [](Scene &s) {
         UpdateSBondFlag(*s.phases_[1], 2, 0x1, 0);
         UpdateBondFlag(*s.phases_[1], -1, 0x1, 0);  // would hit explicit bonds
         UpdateBondStyle(*s.phases_[1], 5, 1);
         UpdateBondLWidth(*s.phases_[1], -2, 1.0f);
         UpdateBondRadius(*s.phases_[1], 2, 1.0f);
         UpdateBondColor(*s.phases_[1], 2, kRed);
       }},
      {"atom type or phase", [](Scene &s) {
         s.UpdateElementFlag(2, 0x1, 0, -1);
         // The atom type is valid and the phase is not. The type must stay unchanged too, so the
         // phase has to be checked before anything is written.
         s.UpdateElementFlag(0, 0x1, 0, 2);
         s.UpdateElementColor(5, kRed, -1);
         s.UpdateElementPColor(0, kRed, 7);
         s.UpdateElementRadius(0, 3.0f, 2);
         s.UpdateElementSymbol(2, "Cu", -1);
         UpdateElementRadius(*s.phases_[0], 2, 3.0f);  // no site of that type
         UpdateAtomFlag(*s.phases_[0], 3, 0x200, 0);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    Scene scene(0);
    Fill(scene);
    const std::string before = Dump(scene);
    // The text cannot tell an object from an equal copy, so the address is kept as well to show
    // that site 0 was not replaced.
    const XSite *site0 = scene.phases_[0]->sites_[0];
    c.second(scene);
    EXPECT_EQ(Dump(scene), before);
    EXPECT_EQ(scene.phases_[0]->sites_[0], site0);
  }
}

TEST_F(PropertyUpdate, HideAndResetCounts) {
  struct Case {
    const char *name;
    std::function<void(Scene &)> select;
    // The expected result of HideObjs, which counts the objects it turns off. A selected face adds
    // nothing to it.
    unsigned hidden;
    unsigned reset;  // after hiding
  };
  const std::vector<Case> cases = {
      {"nothing selected", [](Scene &) {}, 0, 0},
      {"two atoms and a bond",
       [](Scene &s) {
         // Writing into the objects directly is fine here, since no clone shares them.
         s.phases_[0]->atoms_[0]->flags_ |= 0x2;
         s.phases_[1]->atoms_[5]->flags_ |= 0x2;
         s.phases_[0]->bonds_[2]->flags_ |= 0x2;
       },
       3, 3},
      {"a selected face is only reset",
       [](Scene &s) { s.phases_[1]->faces_[1]->flags_ |= 0x2; }, 0, 1},
      {"hidden site, selected polyhedron",
       [](Scene &s) {
         // The site's flag is set without touching its atoms, so the reset counts the site itself.
         // Together with polyhedron 0 of phase 1, which is entry 3 of the scene's list, that makes
         // 2, while hiding counts the polyhedron alone.
         s.phases_[0]->sites_[1]->flags_ = 0x200;
         s.polyhedra_[3]->flags_ |= 0x2;
       },
       1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(0);
    Fill(scene);
    c.select(scene);
    const std::string selected = Dump(scene);
    // Any value other than 0 will do: the count must be cleared even when nothing was selected.
    scene.pickCount_ = 2;
    EXPECT_EQ(scene.HideObjs(), c.hidden);
    EXPECT_EQ(scene.pickCount_, 0);
    // When nothing is hidden the selection has to survive as well: the selected face still shows
    // 0x2 until the reset.
    if (c.hidden == 0) {
      EXPECT_EQ(Dump(scene), selected);
    }
    EXPECT_EQ(scene.reset_all_deleted_objects(), c.reset);
    // Everything shown and nothing selected afterwards: a fresh fill.
    Scene fresh(0);
    Fill(fresh);
    EXPECT_EQ(Dump(scene), Dump(fresh));
    // A second reset finds nothing left to change, which shows that the first one was complete.
    EXPECT_EQ(scene.reset_all_deleted_objects(), 0u);
  }
}

// Resetting clears face selections on copies: the undo entry made while the
// face was selected still shows it selected.
TEST_F(PropertyUpdate, ResetKeepsTheHistorysFaceSelection) {
  Scene scene(0);
  Fill(scene);
  UpdateFaceFlag(*scene.phases_[1], 2, 0x2, 1);
  // Puts the phase's selected face into the scene's list before the clone is taken, so that the
  // history's faces_[6] (four faces of phase 0, then index 2) is the selected one too.
  scene.RefreshSFace();
  Scene *history = scene.Clone(2);
  // The face stands in the phase's list and in the scene's list but counts once.
  EXPECT_EQ(scene.reset_all_deleted_objects(), 1u);
  EXPECT_EQ(history->phases_[1]->faces_[2]->flags_, 0x2);
  EXPECT_EQ(history->faces_[6]->flags_, 0x2);
  EXPECT_EQ(scene.phases_[1]->faces_[2]->flags_, 0);
  // The scene's list and the phase's hold the same new face.
  EXPECT_EQ(scene.faces_[6], scene.phases_[1]->faces_[2]);
  Object::Release(history);
}

class PropertyUpdateShape : public sgtest::WithTables {};

TEST_F(PropertyUpdateShape, FormDistanceRebuildsTheShapeOnlyInTheCurrentScene) {
  Scene scene(0);
  Crystal *phase = new Crystal(3);
  const float cubic[6] = {4, 4, 4, 90, 90, 90};
  for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = cubic[k];
  // Space group 221 is cubic, and the call returns the number it was given when it succeeds. It
  // comes before createSymmetryOP, which builds the operations of the group that was set.
  ASSERT_EQ(phase->cell_.setSpgNumber(221, 1), 221);
  phase->cell_.createSymmetryOP();
  scene.phases_.add(phase);
  Form *cube = new Form;
  cube->hkl_[0] = 1;
  cube->dist_ = 1.0;
  // With this flag the single plane (1 0 0) stands for all its symmetry equivalents. In the cubic
  // group these are plus and minus each axis, hence the six faces expected below.
  cube->flags_ = HKLPlane::EQUIVALENTS;
  phase->forms_.add(cube);
  scene.BuildOrientMatrix();
  float bbox[12];
  // Even entries start very large and odd ones very small, an inverted box that the first real
  // point replaces.
  for (int k = 0; k < 12; k++) bbox[k] = (k % 2 == 0) ? 1e16f : -1e16f;
  CalcShape(scene, bbox);
  ASSERT_EQ(phase->faces_.size(), 6u);
  const double oldDist = phase->faces_[0]->dist_;

  // Centre and scale get recognisable values before the update, so a recomputation from the new
  // shape would be noticed.
  scene.centre_[0] = 0.5f;
  scene.scale_ = 2.0;
  Scene *history = scene.Clone(2);
  scene.UpdateFormDist(0, 0, 2.0f);
  // The phase pointer can still be used: the clone has a Crystal of its own with its own lists,
  // and the update changes the lists of this one.
  EXPECT_EQ(phase->forms_[0]->dist_, 2.0);
  // The face distance is compared as a ratio, because it need not equal the form's 1.0: doubling
  // the form's distance doubles that of its faces.
  EXPECT_NEAR(phase->faces_[0]->dist_, 2.0 * oldDist, 1e-9);
  // Still six, so the new faces took the place of the old ones and were not added to them.
  EXPECT_EQ(scene.faces_.size(), 6u);
  EXPECT_EQ(history->phases_[0]->forms_[0]->dist_, 1.0);
  EXPECT_EQ(history->phases_[0]->faces_[0]->dist_, oldDist);
  // The bounding boxes are not used: centre and scale stay.
  EXPECT_EQ(scene.centre_[0], 0.5f);
  EXPECT_EQ(scene.scale_, 2.0);
  Object::Release(history);
}

}  // namespace
