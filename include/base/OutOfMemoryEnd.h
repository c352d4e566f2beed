// How a program ends when it runs out of memory where nothing handles it:
// with status 1 and a message on standard error, never by a signal.
//
// Every program that links this file has a terminate handler from the
// moment the file's object is loaded (before the other static initialisers
// of the library or program): an uncaught std::bad_alloc, on any thread and
// also in a static initialiser, ends the process through EndForWantOfMemory.
// Any other uncaught exception ends it as before.
#pragma once

// The name that the message begins with (a string that lives as long as the
// process); the program file's own name until it is set.
void SetOutOfMemoryName(const char *name);

// Writes "NAME: Not enough memory WHAT: it does not fit in the memory left
// to the program (the program may use N MB of address space).\n" to
// standard error, the part in brackets only under an address-space limit,
// and ends the process at once with status 1. Takes no memory of the heap,
// so it works when none is left.
[[noreturn]] void EndForWantOfMemory(const char *what);

// Writes n bytes of text to standard error with write(2), again after an
// interruption, taking no memory of the heap and no lock: for messages of
// handlers that run when memory is gone or in a signal handler.
void WriteToStandardError(const char *text, unsigned long n);
