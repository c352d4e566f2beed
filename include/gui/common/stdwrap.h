// The graphical program's versions of the library's output hooks.
//
// Text goes to the Output page of the current main window (standard output
// when there is none), status lines to its status bar, errors to the
// toolkit's error box, questions to a message box and requests for values to
// the input dialog. InstallIoHooks puts them in place once at start-up.
// Texts that contain "%" are shown as they are: only the caller's format is
// ever used as a format.
#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "gui/common/nxFrame.h"

// The Output page of the current main window, and that window. Weak
// references: they become empty by themselves when the window or its text
// control is destroyed, so the hooks never write into a dead control.
extern wxWeakRef<wxTextCtrl> CurrentTextArea;
extern wxWeakRef<nxFrame> CurrentFrame;

// The most characters the Output page should hold; see GuiPrintf.
extern long OutputAreaLimit;

// Appends the text to CurrentTextArea, or writes it and a line break to
// standard output. Returns the length of the text in characters. When the
// text would take the page past OutputAreaLimit, the page's window gets a
// wxEVT_TEXT_MAXLEN event first; a handler that takes it (the main window
// trims the page and appends the text) replaces the append.
int GuiPrintf(const char *format, ...);
// Shows one line in the current window's status bar (the top window's when
// none is current) when status messages are enabled. Returns the length.
int StatusTxt(const char *format, ...);
// Logs an error; the toolkit shows the errors of one handler together in one
// message box once the program is idle. Returns the length.
int Error(const char *format, ...);
// A modal message box with the toolkit's style bits (wxOK, wxYES_NO,
// wxCANCEL, icons); returns the toolkit's answer (wxYES 2, wxOK 4, wxNO 8,
// wxCANCEL 16, also for a box closed without a button).
int GuiPrintDialog(int style, const char *title, const char *format, ...);
// Shows `prompt` (as plain text) in the input dialog and reads the answer
// with the scan format into the caller's variables, like sscanf. Returns the
// number of values converted, 0 when the dialog was closed without OK (the
// variables keep their values). The dialog is captioned ProgramCaption("Input")
// and its field opens with the values the variables hold (ScanfDialog). The caller's formats must bound every %s and
// %[ with a width, as with sscanf.
int GuiScanf(const char *prompt, const char *format, ...);
// Does nothing: the hooks above write at once.
void GuiFlush();

// The caption of the program's own message boxes and questions: the name
// the user started the program by and what the box holds, as the toolkit
// captions its error boxes ("NORIX Error"): ProgramCaption("Information").
wxString ProgramCaption(const wxString &kind);

// The text of the last GuiPrintf, StatusTxt, Error or GuiScanf prompt.
const wxString &LastMessage();

// Installs the functions above into the library's hooks and empties
// CurrentTextArea.
void InstallIoHooks();
