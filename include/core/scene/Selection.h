// Fresh copies of objects that are about to change, for the code that
// selects, hides or restyles objects of a scene.
//
// Undo entries share the objects inside the lists of the current scene, so
// an object is never changed in place: it is first replaced in its list by a
// copy, and only the copy changes.
#pragma once

#include "base/Vector.h"

class Face;
class Polyhedron;
class Scene;
class XAtom;

// Replaces atom i of `atoms` by its Clone (a derived atom keeps its class)
// and returns the copy.
XAtom *RenewAtom(ObjVector<XAtom> &atoms, unsigned long i);
// Replaces polyhedron i of the scene's list by a copy and puts the copy also
// where the polyhedron sits in its phase's list.
Polyhedron *RenewScenePolyhedron(Scene &scene, unsigned long i);
// The same for face i of the scene's face list and its phase's list.
Face *RenewSceneFace(Scene &scene, unsigned long i);

// Clears the selection of every site (its polyhedron's too), atom, bond
// rule, bond, polyhedron and face of the scene, and with `showHidden` shows
// every hidden one of them except the faces; each object that changes is
// renewed first. Ends any pick in progress. Returns how many objects
// changed.
unsigned ResetSelection(Scene &scene, bool showHidden);
