// A bond search carried into a document: the rules edited on a working copy
// become the current scene's, the scene is rebuilt and the step is undoable.
#pragma once

class Document;
class GLContext;
class Scene;

// Gives each phase of the document's current scene the bond rules of the
// same phase of `rules` (as many phases as both have), rebuilds the scene
// (with `context` for its drawing lists, or none) and records the result as
// one undo entry. Each phase keeps its own sites as they are now, renewed as
// copies, so the build never writes into sites the history shares. False,
// with nothing changed, when the document has no current scene.
bool ApplyBondSearch(Document &doc, const Scene &rules, GLContext *context);
