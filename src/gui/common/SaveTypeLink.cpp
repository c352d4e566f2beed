/*
 * Keeps the file name and the chosen file type of a GTK save dialog in step. The constructor finds
 * the chooser and its name field inside the dialog and connects two signals: a new filter leads to
 * FilterChanged, which rewrites the name's extension, and an edited name leads to NameChanged,
 * which selects the filter. Both return at once while busy_ is set, so the change that one makes
 * does not come back through the other.
 */
#include "gui/common/SaveTypeLink.h"

#include <cstring>
#include <utility>

#include <gtk/gtk.h>

#include <wx/filedlg.h>

#include "core/util/FlagScope.h"

namespace {

// The file chooser inside the toolkit's dialog (an internal child of it).
void FindChooser(GtkWidget *widget, gpointer found) {
  GtkWidget **chooser = static_cast<GtkWidget **>(found);
  // gtk_container_forall cannot be stopped early, so the calls after a match end here and the
  // first match stays.
  if (*chooser) return;
  if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) {
    *chooser = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindChooser, found);
}

// The chooser's name field of a save dialog: the one entry of its own
// class (the search field and the new-folder field are plain entries).
void FindNameField(GtkWidget *widget, gpointer found) {
  GtkWidget **entry = static_cast<GtkWidget **>(found);
  if (*entry) return;
  // GTK keeps this class private, so it is recognized by its type name.
  if (GTK_IS_ENTRY(widget) && std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0) {
    *entry = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindNameField, found);
}

void OnFilterNotify(GObject *, GParamSpec *, gpointer link) {
  static_cast<SaveTypeLink *>(link)->FilterChanged();
}

void OnNameEdited(GtkEditable *, gpointer link) { static_cast<SaveTypeLink *>(link)->NameChanged(); }

wxString CurrentName(void *chooser) {
  gchar *name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
  const wxString text = name ? wxString::FromUTF8(name) : wxString();
  g_free(name);
  return text;
}

}  // namespace

void *SaveTypeLink::ChooserOf(wxFileDialog &dialog) {
  GtkWidget *chooser = nullptr;
  if (GtkWidget *top = dialog.GetHandle()) FindChooser(top, &chooser);
  return chooser;
}

// The dialog must outlive this object, whose address the signals carry. Without a chooser nothing
// is connected; without a name field only the filter acts on the name.
SaveTypeLink::SaveTypeLink(wxFileDialog &dialog, std::vector<wxString> extensions)
    : dialog_(dialog), extensions_(std::move(extensions)) {
  GtkWidget *chooser = static_cast<GtkWidget *>(ChooserOf(dialog));
  if (!chooser) return;
  chooser_ = chooser;
  filterHandler_ = g_signal_connect(chooser, "notify::filter", G_CALLBACK(OnFilterNotify), this);
  GtkWidget *entry = nullptr;
  FindNameField(chooser, &entry);
  if (entry) {
    entry_ = entry;
    nameHandler_ = g_signal_connect(entry, "changed", G_CALLBACK(OnNameEdited), this);
  }
}

SaveTypeLink::~SaveTypeLink() {
  if (filterHandler_) g_signal_handler_disconnect(chooser_, filterHandler_);
  if (nameHandler_) g_signal_handler_disconnect(entry_, nameHandler_);
}

namespace {

// Extensions that users and other programs also spell another way; a name
// with the other spelling is a file of that type and keeps its spelling.
const struct {
  const char *ext;
  const char *other;
} kOtherSpellings[] = {{"jpg", "jpeg"}, {"tif", "tiff"}};

}  // namespace

// The other spelling counts in one direction: a typed "jpeg" fits the type "jpg", but a typed
// "jpg" does not fit a type given as "jpeg".
bool SaveTypeLink::SpellsExtension(const wxString &typed, const wxString &ext) {
  if (ext.empty()) return false;
  if (typed.CmpNoCase(ext) == 0) return true;
  for (const auto &s : kOtherSpellings)
    if (ext.CmpNoCase(s.ext) == 0 && typed.CmpNoCase(s.other) == 0) return true;
  return false;
}

// Returns -1 when no type fits; the dot of ".png" starts a hidden name, not an extension. The
// preferred type is tried first, so with two types both using "png" an edit does not switch away
// from the second.
int SaveTypeLink::TypeOfName(const wxString &name, const std::vector<wxString> &extensions,
                             int preferred) {
  const size_t dot = name.rfind('.');
  if (dot == wxString::npos || dot == 0) return -1;
  const wxString ext = name.substr(dot + 1);
  if (preferred >= 0 && static_cast<size_t>(preferred) < extensions.size() &&
      SpellsExtension(ext, extensions[preferred]))
    return preferred;
  for (size_t i = 0; i < extensions.size(); ++i)
    if (SpellsExtension(ext, extensions[i])) return static_cast<int>(i);
  return -1;
}

// Only a known extension is replaced: with types png and jpg, choosing jpg turns "plot.png" into
// "plot.jpg" and leaves "plot.jpeg" as it is, while "run.v2" becomes "run.v2.jpg".
wxString SaveTypeLink::NameForType(const wxString &name, const std::vector<wxString> &extensions,
                                   const wxString &ext) {
  if (name.empty() || ext.empty()) return name;
  const size_t dot = name.rfind('.');
  if (dot != wxString::npos && dot > 0 && SpellsExtension(name.substr(dot + 1), ext)) return name;
  wxString base = name;
  if (TypeOfName(name, extensions) >= 0) base.erase(base.rfind('.'));
  return base + "." + ext;
}

void SaveTypeLink::FilterChanged() {
  if (busy_ || !chooser_) return;
  const int type = dialog_.GetFilterIndex();
  // The filter index is also the index into extensions_, so both must have the same order.
  if (type < 0 || static_cast<size_t>(type) >= extensions_.size()) return;
  const wxString name = CurrentName(chooser_);
  const wxString wanted = NameForType(name, extensions_, extensions_[type]);
  if (wanted == name) return;
  const FlagScope guard(busy_);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser_), wanted.utf8_str());
}

void SaveTypeLink::NameChanged() {
  if (busy_ || !chooser_) return;
  const int current = dialog_.GetFilterIndex();
  const int type = TypeOfName(CurrentName(chooser_), extensions_, current);
  if (type < 0 || type == current) return;
  const FlagScope guard(busy_);
  dialog_.SetFilterIndex(type);
}
