/*
 * Copies the lower left part of the back buffer into the caller's RGB bytes, bottom row first. A
 * multisampled buffer is first resolved into a temporary framebuffer if OpenGL 3.0 is there;
 * otherwise it is read directly. The caller must have the context current.
 */
#include "gui/view/ReadPixels.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace {

// Framebuffer objects and their blits came with OpenGL 3.0.
bool HasFramebufferBlit() {
  // Only the leading number is parsed: "4.6" gives 4.
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  int major = 0;
  return version && std::sscanf(version, "%d", &major) == 1 && major >= 3;
}

void ReadBound(int width, int height, unsigned char *rgb) {
  // Rows are packed without padding, so rgb needs width * height * 3 bytes; the default alignment
  // of 4 would stretch a 15-byte row to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

}  // namespace

void ReadBackBuffer(int width, int height, unsigned char *rgb) {
  if (width < 1 || height < 1 || !rgb) return;
  glFinish();
  glReadBuffer(GL_BACK);
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (sampleBuffers <= 0 || !HasFramebufferBlit()) {
    ReadBound(width, height, rgb);
    return;
  }
  GLuint framebuffer = 0, colour = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // If the framebuffer is incomplete, the read binding stays untouched and ReadBound reads the
  // back buffer itself.
  if (complete) {
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  ReadBound(width, height, rgb);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &colour);
  glReadBuffer(GL_BACK);
}
