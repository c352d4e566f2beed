// Loading the OpenGL driver ahead of the first window.
//
// The first OpenGL call of a process loads and starts the display's driver,
// which with a software renderer takes a large share of the program's
// start-up. StartOpenGLWarmUp does that on a second connection to the
// display, on a thread of its own, while the toolkit, the library and the
// main window start; the main window's own OpenGL set-up then finds the
// driver loaded. FinishOpenGLWarmUp waits for the thread and drops its
// connection once the 3D view has its own context; EndOpenGLWarmUp waits
// for it before exit.
#pragma once

// Makes the X library safe for use from two threads. Must be called before
// the toolkit opens its display; does nothing without an X display.
void PrepareOpenGLWarmUp();

// Starts the loading, once the toolkit has opened its display (the toolkit
// may hold the X server to itself while it opens the display, and a second
// connection opened meanwhile would wait for it while holding the X
// library's lock the toolkit needs). Does nothing without
// PrepareOpenGLWarmUp.
void StartOpenGLWarmUp();

// Safe to call more than once, and without a started warm-up.
void FinishOpenGLWarmUp();

// At the end of the program: waits for the thread, and leaves a connection
// that is still open (a start that ended before its window: a failed start,
// or one that handed its files to a running instance) to the end of the
// process. Closing it would unload the driver just before exit, and the
// driver's own lasting allocations would then be reported by the leak
// checker without the name of their library.
void EndOpenGLWarmUp();
