// Back-to-front order of the translucent lists of a scene (polyhedra, their
// faces, crystal-shape faces and isosurface triangles) for the current view.
//
// The depth of a point is its z in the view frame; the viewer looks along
// -z, so ascending depth is back-to-front order. The comparison functions
// below are for MergeSort: each is true when a is to be drawn first.
#pragma once

// Polyhedron pointers, by depth_.
bool ComparePolyhedronDepth(void *a, void *b);
// Polyface pointers, by depth_.
bool ComparePolyfaceDepth(void *a, void *b);
// Face pointers (crystal shape), by depth_ (double).
bool CompareFaceDepth(void *a, void *b);
// Pointers to float keys: ascending and descending.
bool CompareKeyAscending(void *a, void *b);
bool CompareKeyDescending(void *a, void *b);
