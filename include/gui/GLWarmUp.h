// Loading the OpenGL driver ahead of the first window.
//
// The first OpenGL call of a process loads and starts the display's driver,
// which with a software renderer takes a large share of the program's
// start-up. StartOpenGLWarmUp does that on a second connection to the
// display, on a thread of its own, while the toolkit, the library and the
// main window start; the main window's own OpenGL set-up then finds the
// driver loaded. FinishOpenGLWarmUp waits for the thread and drops its
// connection once the 3D view has its own context (and before exit).
#pragma once

// Does nothing without an X display. Must be called before the toolkit
// opens its display.
void StartOpenGLWarmUp();

// Safe to call more than once, and without a started warm-up.
void FinishOpenGLWarmUp();
