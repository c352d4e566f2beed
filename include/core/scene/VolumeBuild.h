// The steps of the scene build that turn each phase's planes and volumetric
// data into drawable geometry: lattice planes and sections, and the
// isosurfaces. Both run after the atoms and bonds, side by side.
#pragma once

class Scene;

// Rebuilds the lattice planes and sections of phase `phase` (below 0: every
// phase): planesExpanded_ from planes_ by symmetry with their outlines, and
// on each the section of the phase's grid (the whole plane once, or where
// |value| reaches the style's lattice-plane cutoff level). `slice` below 0
// with `phase` below 0 also builds the caps on the faces of the drawing range
// and on the boundary planes, which cover the region beyond the smallest
// isosurface level so that cut surfaces look solid. Ends with
// SetSliceColor. Writes only the phases' plane and section lists; calls no
// output hook, so it may run beside create_isosurface.
void Create_Slices(Scene &scene, int phase, int slice);

// Texture coordinates of every section of every phase: (value - min) /
// (max - min) over the style's section colour range, kept within 1e-4 ..
// 0.999 unless bit 1 of the style's section flags is set.
void SetSliceColor(Scene &scene);

// Renews the scene's isosurface store from the volumetric data of the shown
// phases: for every level of the style, its positive surface (data = +level)
// then its negative one (data = -level), each over every shown phase with a
// grid, coloured by the phase's second grid when it has one. The store is
// replaced by a new one, never emptied in place, because undo entries share
// it; its levelRanges_ say which rows each level and side added. Writes
// nothing else of the scene but textureColourRange_; calls no output hook, so
// it may run beside Create_Slices.
void create_isosurface(Scene &scene);

// Finishes the store: unit vertex normals, a colour table of one row per
// vertex, the range of the colouring values (textureColourRange_) and each
// vertex's 1-D texture coordinate: (value - w0) / (w1 - w0) kept within
// 0.001 .. 0.999 and multiplied by the style's texture sign, where w0 and w1
// lie at the style's two texture fractions of that range.
void SetTextureColor(Scene &scene);
