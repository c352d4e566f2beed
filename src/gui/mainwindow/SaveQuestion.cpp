/*
 * Decides whether a scene may be dropped: an unmodified one passes unasked, otherwise the
 * replaceable asker is consulted, and a yes runs the given saver, whose result is handed on.
 */
#include "gui/mainwindow/SaveQuestion.h"

#include <wx/defs.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "core/scene/Scene.h"
#include "gui/common/PathText.h"

int AskToSaveScene(Scene *scene, const SaveAsker &ask, const SceneSaver &save) {
  if (!scene || scene->phases_.size() == 0) return wxID_OK;
  if (!scene->modified_) return wxID_OK;
  const wxString message = wxString::Format(
      "Do you want to save changes to \"%s\" before closing? \n\n", FromNarrow(scene->fileName_));
  const int answer = ask ? ask(message, "Save chages to a file?") : wxCANCEL;
  // No means the changes may go; whatever is neither yes nor no keeps the document.
  if (answer == wxNO) return wxID_OK;
  if (answer != wxYES) return wxID_CANCEL;
  return save ? save(scene) : wxID_NO;
}

int AskWithMessageBox(const wxString &message, const wxString &caption) {
  return wxMessageBox(message, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION, nullptr);
}

SaveAsker &SaveQuestionAsker() {
  static SaveAsker asker = AskWithMessageBox;
  return asker;
}

void CommitCommentPage(wxTextCtrl *comment, Scene *scene) {
  if (!comment || !scene || !comment->IsModified()) return;
  std::string text;
  if (ToNarrow(comment->GetValue(), text)) scene->comment_ = text;
  scene->modified_ = 1;
  // Clearing the edit mark keeps the next call from marking the scene modified again.
  comment->DiscardEdits();
}
