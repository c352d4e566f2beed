#include "FileDialogAnswer.h"

#include <gtk/gtk.h>

#include "GuiTest.h"
#include "gui/common/SaveTypeLink.h"

void LetFileChooserSettle(wxFileDialog &dialog, int ms) {
  void *chooser = SaveTypeLink::ChooserOf(dialog);
  if (!chooser) return;
  // The chooser's timers (the typed name's, the folder load's) carry the
  // chooser itself as their data.
  PumpUntil([chooser] { return !g_main_context_find_source_by_user_data(nullptr, chooser); },
            ms);
}

int SettlingModalHook::Alive::count = 0;

int SettlingModalHook::Enter(wxDialog *dialog) {
  const int answer = wxTestingModalHook::Enter(dialog);
  if (answer != wxID_NONE)
    if (wxFileDialog *files = dynamic_cast<wxFileDialog *>(dialog)) LetFileChooserSettle(*files);
  return answer;
}
