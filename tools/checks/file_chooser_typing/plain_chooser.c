/* A plain GTK 3 file chooser, without wxWidgets and without any of the
 * program's code: an Open dialog with several selection and one filter, as
 * the main window's File > Open asks the toolkit for. Prints the chosen
 * path ("chosen: PATH") or the dialog's response. DIR names the folder it
 * opens in. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *d = gtk_file_chooser_dialog_new("Open", NULL, GTK_FILE_CHOOSER_ACTION_OPEN,
                                             "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                             GTK_RESPONSE_ACCEPT, NULL);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), TRUE);
  GtkFileFilter *f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, "CIF (*.cif)");
  gtk_file_filter_add_pattern(f, "*.cif");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), f);
  if (getenv("DIR")) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), getenv("DIR"));
  const int r = gtk_dialog_run(GTK_DIALOG(d));
  if (r == GTK_RESPONSE_ACCEPT) {
    char *p = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
    printf("chosen: %s\n", p ? p : "(null)");
  } else {
    printf("response %d\n", r);
  }
  return 0;
}
