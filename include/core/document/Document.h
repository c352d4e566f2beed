// One open document: the scene shown now, a linear undo history of earlier
// states, snapshots, and the record of the tool windows open on it; with the
// library-wide recent-files list and the library's start-up and shut-down.
//
// The graphical program keeps one document per tab. After every edit it
// rebuilds the scene, records it with PushHistory and, where other windows
// must learn of it, passes the change flags on with NotifyChange.
#pragma once

#include <string>
#include <vector>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/document/DefaultParam.h"
#include "core/scene/Scene.h"

class DialogBase;
class GLContext;

// The settings folder, ending with "/": it holds the settings file
// "NORIX.ini", the user's styles in "style/" and the work files exchanged
// with outside programs in "tmp/". Set by Document::InitializeLibrary.
extern std::string prefdir;

// Chooses and prepares the settings folder: NORIX_PREF when it is set, else
// HOME + "/.NORIX/" (or the program folder itself when that folder does not
// exist yet and the program folder is writable); a missing settings file is
// seeded from the shipped "NORIX_def.ini", and "style/" and "tmp/" are made.
// Folders are made for the user alone. False, with a message, only when no
// home folder can be found at all.
bool InitSettingsFolder();

class Document : public Object {
 public:
  enum { kDialogKinds = DefaultParam::kDialogKinds };
  // Set in the change flags of a state that undo or redo brought back, so
  // that windows holding their own copy of the scene's settings reload them.
  static constexpr unsigned kRestored = 0x1;

  // An empty history and no snapshots, no open windows, and the dialog
  // layouts of the defaults. With `create` non-zero the document gets a
  // current scene with one empty phase; with 0 it has none (an empty tab).
  explicit Document(int create);
  // Closes every open window (each stores its layout first), gives the
  // layouts back to the defaults, then lets go of the current scene, the
  // history and the snapshots.
  ~Document() override;
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  Scene *GetCurrent() const { return current_.get(); }
  // True when there is a current scene with at least one phase.
  bool IsOK() const;

  // ---- undo history
  // Records a copy of the current scene (Scene::Clone(flags | 2)) as the
  // newest entry: entries above the position are dropped first, and the
  // oldest ones while more than max_history remain. Every entry but the
  // first marks the current scene as modified.
  void PushHistory(unsigned flags);
  // Move n entries back or forward: the current scene becomes a copy of the
  // target entry and the open windows are told with the change flags of the
  // entries passed over, plus kRestored. False, with nothing changed, when the
  // target does not exist. Only the structure and the style go back: the
  // file the document was read from or saved to, its name, format and
  // comment stay, and the scene counts as modified unless the target is the
  // state that file holds.
  bool undo(int n);
  bool redo(int n);
  // The position: the number of steps that can be undone (-1 while empty).
  int MaxUndoLevel() const { return historyPos_; }
  // The number of entries above the position: the steps that can be redone.
  int MaxRedoLevel() const;
  // The entry at the position itself, not a copy; null while empty.
  Scene *GetLatestHistory() const;
  // Used by the tests only: the lengths of the history and the snapshot list.
  unsigned long GetHistorySize() const { return history_.size(); }
  unsigned long GetSnapshotSize() const { return snapshots_.size(); }

  // ---- snapshots
  // Appends a copy of the current scene.
  // Used by the tests only, as is GotoSnapshot: the snapshots of the document interface, which no
  // command takes yet.
  void PushSnapshot();
  // Makes a copy of snapshot i current and records it in the history, its
  // file, name, format and comment kept as undo keeps them; an index
  // outside the list does nothing.
  void GotoSnapshot(int i);

  // Applies change flags to the current scene (the phase list and vector
  // links, Scene::NotifyChange) and passes them to each open window, kind 0
  // to 17 in order.
  void NotifyChange(unsigned flags);

  // Reads the current scene's file again into a copy of the scene whose
  // phases have lost their sites; on success the copy becomes current and is
  // recorded, unmodified. 0 on success; -1 when the read fails, the document
  // then being unchanged.
  int ReopenFile();

  // Draws the current scene into the current OpenGL context of `ctx`, in
  // jittered passes when `antialias` is set.
  void Repaint(GLContext &ctx, bool antialias);

  // ---- recent files, oldest first, newest last
  static std::vector<std::string> *GetRecentFiles() { return &recentFiles; }
  // Moves `path` to the newest place (every equal entry goes) and drops the
  // oldest entries beyond maxRecentFiles.
  static void AppendRecentFiles(const std::string &path);

  // ---- the library (LibraryStartup.cpp, Settings.cpp)
  // Prepares the settings folder, then reads the element table, the settings
  // and default style, the space-group tables and the magnetic groups, once
  // per process, after IO::Init. False at the first step that fails.
  static bool InitializeLibrary();
  // Writes the settings and the default style back.
  static bool FinalizeLibrary();
  // Reads the settings file of the settings folder (or the shipped defaults
  // when it is of another format version), then the default style. False,
  // with a message, when no settings file can be read.
  static bool load_default_pref();
  // Writes the settings file and the default style. False when the settings
  // file cannot be written.
  static bool save_default_pref();

  static unsigned long max_history;     // most entries of the history; 20
  static unsigned long maxRecentFiles;  // most recent files; 20
  static std::vector<std::string> recentFiles;

  // Position and size of each kind of tool window: x, y, width, height.
  int dialogLayouts_[kDialogKinds][4];
  // The open tool window of each kind, null when none.
  DialogBase *dialogs_[kDialogKinds];

 private:
  // The current scene becomes `scene` (a new, unheld copy).
  void SetCurrent(Scene *scene) { current_.set(scene); }
  // Moves to entry t (valid) and notifies with `flags | kRestored`.
  void MoveTo(int t, unsigned flags);
  // What a state taken from the history or the snapshots keeps of the
  // scene it replaces: where and under which name the document is saved,
  // in which format, and its comment, none of which the history records.
  static void KeepFileOf(const Scene &leaving, Scene &next);

  int snapshotPos_;  // index of the last snapshot taken; -1 when none
  int historyPos_;   // the entry the current scene corresponds to; -1 while empty
  // The entry whose state the document's file holds (read from it or saved
  // to it last); -1 when no entry does.
  int savedPos_ = -1;
  // Declared so that the current scene goes first, then the history, then
  // the snapshots.
  ObjVector<Scene> snapshots_;
  ObjVector<Scene> history_;
  ObjContainer<Scene> current_;
};

// Reads the file named by the scene's path into the scene; 0 on success, a
// reader's error code otherwise.
[[nodiscard]] int ReadFile(Scene &scene);
