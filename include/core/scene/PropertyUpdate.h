// Display-property changes of one phase: its sites, atoms, polyhedra, faces,
// forms, bond specifications and bonds. The scene's own versions (Scene.h)
// also change its atom types and style and call these for each phase.
#pragma once

class Crystal;

// Each object that changes is first replaced in its list by a fresh copy, so
// an undo entry sharing the old object keeps the old value. `on` non-zero
// sets the mask bits, zero clears them. Indices come from GUI rows that a
// rebuild may have made stale: an index outside its list changes nothing.

// A site's flags, then those of its atoms (UpdateAtomFlag).
void UpdateSiteFlag(Crystal &phase, unsigned long site, int mask, int on);
// Colours are four bytes RGBA, copied whole.
void UpdateSiteColor(Crystal &phase, unsigned long site, const unsigned char *colour);
void UpdateSitePColor(Crystal &phase, unsigned long site, const unsigned char *colour);
void UpdateSiteRadius(Crystal &phase, unsigned long site, float radius);
// The same for every site whose atomType_ is `type`.
void UpdateElementFlag(Crystal &phase, unsigned long type, int mask, int on);
void UpdateElementColor(Crystal &phase, unsigned long type, const unsigned char *colour);
void UpdateElementPColor(Crystal &phase, unsigned long type, const unsigned char *colour);
void UpdateElementRadius(Crystal &phase, unsigned long type, float radius);
// The symbol is cut to its first two characters.
void UpdateElementSymbol(Crystal &phase, unsigned long type, const char *symbol);
// The alpha byte of every site's polyhedron colour.
void UpdatePolyOpacity(Crystal &phase, unsigned char alpha);
// The atoms generated from `site`; for masks of 0x200 and up also the
// polyhedra centred on them, with mask / 512 (0x200 shown, 0x400 selected)
// on the polyhedron's flag byte. The scene's polyhedron list keeps the old
// polyhedra until Scene::RefreshSPoly.
void UpdateAtomFlag(Crystal &phase, unsigned long site, int mask, int on);
void UpdateFaceFlag(Crystal &phase, int face, int mask, int on);
void UpdateFaceColor(Crystal &phase, int face, const unsigned char *colour);
// The form, then every face whose id_ is formNumber (form index times the
// number of phases plus the phase index).
void UpdateFormFlag(Crystal &phase, int form, int formNumber, int mask, int on);
void UpdateFormColor(Crystal &phase, int form, int formNumber, const unsigned char *colour);
// A bond specification's flags, then those of the bonds it made.
void UpdateSBondFlag(Crystal &phase, int spec, int mask, int on);
// The flag byte of every bond made by specification `spec`.
void UpdateBondFlag(Crystal &phase, int spec, int mask, int on);
void UpdateBondStyle(Crystal &phase, int spec, int style);
void UpdateBondLWidth(Crystal &phase, int spec, float width);
void UpdateBondRadius(Crystal &phase, int spec, float radius);
void UpdateBondColor(Crystal &phase, int spec, const unsigned char *colour);
// The same for every bond specification of the phase.
void UpdateBondsStyle(Crystal &phase, int style);
void UpdateBondsLWidth(Crystal &phase, float width);
void UpdateBondsRadius(Crystal &phase, float radius);
void UpdateBondsColor(Crystal &phase, const unsigned char *colour);
