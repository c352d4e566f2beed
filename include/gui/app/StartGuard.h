// The window program's start under a limit on the address space: the
// toolkit's libraries (GLib, fontconfig, the drawing driver) do not all
// handle running out of memory. GLib ends the process with a trap when it
// cannot allocate or start a thread; fontconfig can fault on an allocation
// that failed, and the X connection library aborts on a reply it lost; GDK
// and libgomp end the process with status 1 and a message of their own that
// does not say why. While the guard is on, these end the program with
// status 1 and a message that says memory ran out, never by a signal.
#pragma once

// From the window program's entry, before the toolkit is started. Does
// nothing unless the process runs under an address-space limit (the only
// case in which the start can run short). Under one, GLib's shortage errors
// end the program with a message for the whole run; every other message of
// the toolkit is printed as GLib prints it. During the start, a fault, a
// trap or an abort, GDK's end after an X error or a lost display, and an
// exit with a failure status from inside a library are taken for a
// shortage too: after the library's own message, NORIX's "Not enough
// memory to start the window program" line, and status 1.
void StartGuard();

// When the main window is up, or the start is over without it: a fault is a
// fault again, and an exit is the program's own.
void EndStartGuard();
