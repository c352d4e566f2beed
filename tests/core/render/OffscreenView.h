// An off-screen drawing surface for the drawing tests: an OSMesa context
// (no X server) set up as the program's 3D view sets up its canvas, with
// pixel read-back and PNG artefacts.
#pragma once

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"

class OffscreenView : public GLContext {
 public:
  OffscreenView(int width, int height) : pixels_(static_cast<size_t>(width) * height * 4) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 16, nullptr);
    if (!context_) return;
    OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, width, height);
    width_ = width;
    height_ = height;
    aspect_ = static_cast<float>(width) / height;
    fitFactor_ = width > height ? static_cast<float>(height) / width : 1.0f;
    glViewport(0, 0, width, height);
    // What the canvas does once its context is current.
    PrepareViewContext(*this);
  }
  ~OffscreenView() override {
    if (context_) {
      font_.Destroy();
      OSMesaDestroyContext(context_);
    }
  }
  bool ok() const { return context_ != nullptr; }

  // The projection the 3D view loads before each paint, the lights and the
  // background, then the scene.
  void Paint(Scene &scene, bool antialias = false) {
    SetUpPicture(scene);
    Repaint(scene, *this, antialias);
    glFinish();
  }
  // The same set-up, then the picture of a view in motion.
  void PaintQuick(Scene &scene, const ShapeDetail &detail) {
    SetUpPicture(scene);
    RepaintQuick(scene, *this, detail);
    glFinish();
  }
  void SetUpPicture(Scene &scene) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (scene.style_.flags_ & XStyle::Perspective)
      glFrustum(-0.2, 0.2, -0.2 / aspect_, 0.2 / aspect_, 1.0, 10.0);
    else
      glOrtho(-1.0, 1.0, -1.0 / aspect_, 1.0 / aspect_, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    SetLights(scene);
    const unsigned char *bg = scene.style_.background_;
    glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 1.0f);
  }

  // Every pixel, RGBA, rows from the bottom.
  const std::vector<unsigned char> &Pixels() const { return pixels_; }

  // Pixel (x, y), y counted from the top of the picture.
  std::array<int, 3> Pixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
  }

  // Window pixel of a point of the drawing frame under the current
  // projection and model-view set-up of Repaint (orthographic view).
  std::array<double, 2> Project(const Scene &scene, const float *p) const {
    double v[3] = {p[0] + scene.centre_[0], p[1] + scene.centre_[1], p[2] + scene.centre_[2]};
    double r[3];
    for (int i = 0; i < 3; i++)
      r[i] = scene.view_(i, 0) * v[0] + scene.view_(i, 1) * v[1] + scene.view_(i, 2) * v[2];
    const double Z = scene.zoom_ * scene.scale_ * fitFactor_;
    const double xs = r[0] * Z + scene.translation_[0], ys = r[1] * Z + scene.translation_[1];
    // Orthographic box -1 .. 1 across, -1/aspect .. 1/aspect up.
    return {(xs + 1.0) * 0.5 * width_, height_ - (ys * aspect_ + 1.0) * 0.5 * height_};
  }

  // Writes the picture to the build's artefact folder.
  void SavePng(const std::string &name) const {
    const std::string path = std::string(NORIX_ARTEFACT_DIR) + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; y++)
      png_write_row(png, const_cast<png_bytep>(&pixels_[static_cast<size_t>(height_ - 1 - y) *
                                                        width_ * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
  }

 private:
  OSMesaContext context_ = nullptr;
  std::vector<unsigned char> pixels_;
};
