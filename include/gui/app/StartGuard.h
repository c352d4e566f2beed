// The window program's start under a limit on the address space: the
// toolkit's libraries (GLib, fontconfig, the drawing driver) do not all
// handle running out of memory. GLib ends the process with a trap when it
// cannot allocate or start a thread; fontconfig can fault on an allocation
// that failed, and the X connection library aborts on a reply it lost.
// While the guard is on, these end the program with status 1 and a message
// that says memory ran out, never by a signal.
#pragma once

// From the window program's entry, before the toolkit is started. GLib's
// shortage errors are handled for the whole run; under an address-space
// limit, a fault, a trap or an abort during the start is taken for a
// shortage too.
void StartGuard();

// When the main window is up: a fault is a fault again.
void EndStartGuard();
