// Reading back what an OpenGL view drew.
#pragma once

// Reads the colours of the lower-left `width` x `height` pixels of the back
// buffer of the current context into `rgb` (3 bytes a pixel, rows from the
// bottom, no padding). A multisampled buffer is first resolved into a
// single-sample one: read directly, some drivers (Mesa's software ones
// among them) give one sample of each pixel, the picture without the
// smoothing that the screen shows.
void ReadBackBuffer(int width, int height, unsigned char *rgb);
