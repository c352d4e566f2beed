// The question whether to save a document before its tab or window drops
// it, and what the answer allows.
//
// The answer is one of the dialog codes: wxID_OK (5100) when the document
// may be dropped (nothing to save, the user said No, or it was saved);
// wxID_CANCEL (5101) when the user cancelled, in the question or in the
// save routine's file dialog; wxID_NO (5104) when the save failed.
#pragma once

#include <functional>

#include <wx/string.h>

class Scene;

// Shows `message` under `caption` with Yes, No and Cancel; returns wxYES,
// wxNO or wxCANCEL (closing the box counts as Cancel).
typedef std::function<int(const wxString &message, const wxString &caption)> SaveAsker;
// Saves the scene; returns wxID_OK, wxID_CANCEL or wxID_NO as above.
typedef std::function<int(Scene *scene)> SceneSaver;

// Asks about `scene` (the current scene of the tab's document; null for a
// tab without one): a scene without a phase or without unsaved changes
// gives wxID_OK at once; otherwise the user is asked about the scene's
// title, and Yes runs `save`.
int AskToSaveScene(Scene *scene, const SaveAsker &ask, const SceneSaver &save);

// Whether a tab or window may drop its document after the question gave
// `answer`. Only wxID_OK allows it: a cancel keeps the document, and so
// does a save that failed, so that unsaved work is never lost.
inline bool MayDropDocument(int answer) { return answer == 5100; }

// The message box of the toolkit, without a parent.
int AskWithMessageBox(const wxString &message, const wxString &caption);

// The asker the main windows use: AskWithMessageBox unless it was replaced
// (tests answer the question through it).
SaveAsker &SaveQuestionAsker();

class wxTextCtrl;

// When the Comment page `comment` has been edited since it was last loaded
// or committed, its text becomes the comment of `scene`, the scene counts
// as modified and the page as unedited. Without a scene the page keeps its
// edits.
void CommitCommentPage(wxTextCtrl *comment, Scene *scene);
