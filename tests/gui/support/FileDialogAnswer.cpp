#include "FileDialogAnswer.h"

#include <gtk/gtk.h>

#include "GuiTest.h"

namespace {

void FindChooser(GtkWidget *widget, gpointer found) {
  GtkWidget **chooser = static_cast<GtkWidget **>(found);
  if (*chooser) return;
  if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
    *chooser = widget;
    return;
  }
  // Internal children included: the dialog keeps its chooser as one.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindChooser, found);
}

}  // namespace

void LetFileChooserSettle(wxFileDialog &dialog, int ms) {
  GtkWidget *chooser = nullptr;
  if (GtkWidget *top = dialog.GetHandle()) FindChooser(top, &chooser);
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
