// Repaint of a scene: frame, lists, frame-dependent drawing, lights and
// anti-aliasing.
#include "core/render/Repaint.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "GLApi.h"
#include "core/model/Crystal.h"
#include "core/model/HKLPlane.h"
#include "core/model/SliceProp.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"

namespace {

// Sub-pixel offsets of the anti-aliasing passes, in pixels.
const float kJitter[5][2] = {{0.0f, 0.0f}, {-0.2f, -0.4f}, {0.2f, 0.4f}, {0.4f, -0.2f},
                             {-0.4f, 0.2f}};

void SetMaterial(const XStyle::Material &m) {
  const float specular[4] = {m.specular_[0] / 255.0f, m.specular_[1] / 255.0f,
                             m.specular_[2] / 255.0f, m.specular_[3] / 255.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess_);
}

// The texture of the section colour scale chosen by the style.
unsigned int SectionTexture(const XStyle &style, const unsigned int *textures) {
  if (style.sectionFlags_ & SliceProp::SCHEME_CMY) return textures[1];
  if (style.sectionFlags_ & SliceProp::SCHEME_GREY) return textures[2];
  return textures[0];
}

void DrawSectionMesh(const Slice &s) {
  if (s.triangles_.empty() || s.sectionVertices_.empty() ||
      s.texCoords_.size() < s.sectionVertices_.rows())
    return;
  glVertexPointer(3, GL_FLOAT, 0, s.sectionVertices_.data());
  glTexCoordPointer(1, GL_FLOAT, 0, s.texCoords_.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.triangles_.size()), GL_UNSIGNED_INT,
                 s.triangles_.data());
}

// The axes of one phase, as the axis list draws them.
void DrawAxes(Crystal &phase, GLContext &ctx, XStyle &style) { CreateAxisList(phase, ctx, style); }

}  // namespace

namespace {

// The model-view start of every picture and the lists that depend on the
// zoom and the view, the round ones at `detail`, balls and bond cylinders
// no finer than their size on the screen needs.
void BeginPicture(Scene &scene, GLContext &ctx, const ShapeDetail &detail) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -5.0f);

  // Undoes zoom and scale for text, so labels keep their size.
  const double z = scene.zoom_ * scene.scale_ * ctx.fitFactor_;
  const double zd = std::min(scene.zoom_, 4.0f) * scene.scale_ * ctx.fitFactor_;
  glPushMatrix();
  glNewList(LIST_ZOOM_INVERSE, GL_COMPILE);
  glScaled(1.0 / z, 1.0 / z, 1.0 / zd);
  glEndList();
  glPopMatrix();

  Create_Display_List_for_Atoms(scene, detail);
  FitRoundShapesToScreen(scene, ctx, detail);
  FitShapeBatch(scene, ctx, detail);
}

// One part of the drawing of atoms and bonds: a piece of the atom or bond
// list, or `count` of the batch's balls or bonds from `first` on.
struct Part {
  enum Kind { LIST, BALLS, BONDS } kind;
  unsigned list;
  size_t first, count;
};

// A picture in pixels draws the batch in place of the list pieces that
// draw its objects one by one; selection and feedback (vector output
// among them) draw the pieces, with a selection name for each object.
bool DrawsBatch(const GLContext &ctx) {
  if (!ctx.batchShapes_ || ctx.vectorOutput_ != 0) return false;
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  return mode == GL_RENDER;
}

// The parts in drawing order: the atoms, then the bonds unless they are
// left out. A part of the batch holds no more objects than a list piece, so
// that a picture drawn in steps steps as finely.
std::vector<Part> AtomAndBondParts(const GLContext &ctx) {
  std::vector<Part> parts;
  const bool batch = DrawsBatch(ctx);
  auto add = [&](const std::vector<unsigned> &pieces, size_t batchPiece, Part::Kind kind,
                 size_t count, int perPiece) {
    const size_t listed = batch ? std::min(batchPiece, pieces.size()) : pieces.size();
    for (size_t k = 0; k < listed; k++) parts.push_back({Part::LIST, pieces[k], 0, 0});
    if (!batch) return;
    const size_t per = static_cast<size_t>(std::max(perPiece, 1));
    for (size_t first = 0; first < count; first += per)
      parts.push_back({kind, 0, first, std::min(per, count - first)});
  };
  const ShapeBatch &b = ctx.batch_;
  add(ctx.atomPieces_, ctx.atomBatchPiece_, Part::BALLS, b.Balls().size(), ctx.atomsPerPiece_);
  if (!ctx.bondsLeftOut_)
    add(ctx.bondPieces_, ctx.bondBatchPiece_, Part::BONDS, b.Bonds().size(), ctx.bondsPerPiece_);
  return parts;
}

void DrawPart(GLContext &ctx, const Part &part) {
  switch (part.kind) {
    case Part::LIST:
      glCallList(part.list);
      break;
    case Part::BALLS:
      ctx.batch_.DrawBalls(part.first, part.count);
      break;
    case Part::BONDS:
      ctx.batch_.DrawBonds(part.first, part.count);
      break;
  }
}

}  // namespace

void SetLineWidth(float width) {
  glLineWidth(width);
  glPassThrough(kVectorLineWidth);
  glPassThrough(width);
}

void PrepareViewContext(GLContext &ctx) {
  glClearAccum(0, 0, 0, 0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  // The colour ramps of sections and coloured isosurfaces.
  static unsigned char ramp[GLContext::RAMP_SIZE][3], inverse[GLContext::RAMP_SIZE][3],
      grey[GLContext::GREY_SIZE];
  GLContext::Set_Texture_Image(ramp, inverse, grey);
  GLuint names[3];
  glGenTextures(3, names);
  ctx.rampTexture_ = names[0];
  ctx.inverseRampTexture_ = names[1];
  ctx.greyTexture_ = names[2];
  const void *tables[3] = {ramp, inverse, grey};
  for (int k = 0; k < 3; k++) {
    glBindTexture(GL_TEXTURE_1D, names[k]);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const bool colour = k < 2;
    glTexImage1D(GL_TEXTURE_1D, 0, colour ? GL_RGB : GL_LUMINANCE,
                 colour ? GLContext::RAMP_SIZE : GLContext::GREY_SIZE, 0,
                 colour ? GL_RGB : GL_LUMINANCE, GL_UNSIGNED_BYTE, tables[k]);
  }
}

void RepaintQuick(Scene &scene, GLContext &ctx, const ShapeDetail &detail) {
  const ShapeDetail full = StyleShapeDetail(scene.style_);
  const bool coarse = !SameShapeDetail(detail, full);
  // The object lists call the shape lists by number, so compiling the few
  // small shape lists coarser changes every atom and bond at once.
  if (coarse) {
    Create_Display_List_for_Object(scene, ctx.LineWidthFactor(), detail);
    ctx.coarseShapes_ = true;
    // Without cylinders the bond list would still cost a call per bond.
    ctx.bondsLeftOut_ = detail.cylinderSlices <= 0;
  } else {
    RestoreShapeDetail(scene, ctx);
  }
  BeginPicture(scene, ctx, detail);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A scene too large for its own detail moves as the light picture.
  ctx.drawMotionPicture_ = coarse && !ctx.motion_.Empty();
  DoRepaint(scene, ctx, 0);
  ctx.drawMotionPicture_ = false;
}

void Repaint(Scene &scene, GLContext &ctx, bool antialias) {
  RestoreShapeDetail(scene, ctx);
  BeginPicture(scene, ctx, StyleShapeDetail(scene.style_));

  if (!antialias) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DoRepaint(scene, ctx, 0);
    return;
  }
  glClear(GL_ACCUM_BUFFER_BIT);
  const float N = static_cast<float>(ctx.LineWidthFactor() * ctx.width_);
  for (int i = 0; i < 5; i++) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(2.0f * kJitter[i][0] / N, 2.0f * kJitter[i][1] / N, 0.0f);
    DoRepaint(scene, ctx, i);
    glPopMatrix();
    glAccum(GL_ACCUM, 0.2f);
  }
  glAccum(GL_RETURN, 1.0f);
}

namespace {

// The scene's frame: depth cueing, then the model-view of the scene
// pushed. EndFrame or FinishFrame undo both.
void BeginFrame(Scene &scene, GLContext &ctx) {
  XStyle &style = scene.style_;
  const float Z = static_cast<float>(scene.zoom_ * scene.scale_ * ctx.fitFactor_);
  const float Zd = std::min(scene.zoom_, 4.0f) * ctx.fitFactor_;

  if (style.flags_ & XStyle::DepthCueing) {
    glEnable(GL_FOG);
    glFogf(GL_FOG_START, style.fogStart_ * Zd + 5.0f);
    glFogf(GL_FOG_END, style.fogEnd_ * Zd + 5.0f);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    const float fog[4] = {style.fogColour_[0] / 255.0f, style.fogColour_[1] / 255.0f,
                          style.fogColour_[2] / 255.0f, style.fogColour_[3] / 255.0f};
    glFogfv(GL_FOG_COLOR, fog);
  }

  glPushMatrix();
  glTranslatef(scene.translation_[0], scene.translation_[1], 0.0f);
  glScalef(Z, Z, static_cast<float>(Zd * scene.scale_));
  if (style.flags_ & XStyle::Perspective) glScalef(1.0f, 1.0f, style.perspectiveDepth_);
  glMultMatrixd(scene.view_.m);
  glTranslatef(scene.centre_[0], scene.centre_[1], scene.centre_[2]);
}

void EndFrame() {
  glPopMatrix();
  glDisable(GL_FOG);
}

// Everything drawn after the atoms and bonds, with face culling still on:
// labels, polyhedra, the measurement line, volumetric data, shape and
// planes; then the frame ends and the axes inset follows.
void FinishFrame(Scene &scene, GLContext &ctx, int pass) {
  XStyle &style = scene.style_;
  glCallList(LIST_LABELS);
  glDisable(GL_CULL_FACE);
  glCallList(LIST_POLYHEDRA);

  // The line through the picked atoms of a measurement.
  if (scene.pickCount_ > 0 && scene.pickKind_[0] == Scene::PICK_ATOM) {
    glDisable(GL_LIGHTING);
    glColor3f(0.8f, 0.8f, 0.8f);
    SetLineWidth(2.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x0F0F);
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < scene.pickCount_ && k < 4; k++) {
      const long long p = scene.pickPhase_[k], a = scene.pickIndex_[k];
      if (p < 0 || static_cast<unsigned long long>(p) >= scene.phases_.size()) continue;
      const Crystal &phase = *scene.phases_[static_cast<unsigned long>(p)];
      if (a < 0 || static_cast<unsigned long long>(a) >= phase.atoms_.size()) continue;
      glVertex3fv(phase.atoms_[static_cast<unsigned long>(a)]->p_);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
  }

  unsigned int textures[3] = {ctx.rampTexture_, ctx.inverseRampTexture_, ctx.greyTexture_};
  DrawVolumetricData(scene, pass, textures);

  DrawCrystalShape(scene, ctx);
  glCallList(LIST_PLANES);

  if (ctx.vectorOutput_ != 0) {
    // Labels go to the vector-export text hook rather than into pixels.
    for (unsigned long p = 0; p < scene.phases_.size(); p++)
      CreateLabelList(*scene.phases_[p], ctx, style);
  } else {
    glCallList(LIST_LABELS);
  }
  // Smoothed cell edges blend with what lies behind them: drawn again over
  // the atoms in front of which they run. A vector picture captures both
  // drawings, as the screen blends both.
  if (glIsEnabled(GL_LINE_SMOOTH)) glCallList(LIST_CELL);
  EndFrame();
  glClear(GL_DEPTH_BUFFER_BIT);
  if (ctx.vectorOutput_ != 0) glPassThrough(kVectorDepthCleared);

  // The axes inset in the lower left corner, one set per shown phase.
  glPushMatrix();
  glTranslatef(-0.8f, -1.0f / ctx.aspect_ + 0.2f, 0.0f);
  if (style.compassMode_ > 0) {
    int k = 0;
    for (unsigned long p = 0; p < scene.phases_.size(); p++) {
      Crystal &phase = *scene.phases_[p];
      if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) continue;
      glPushMatrix();
      glTranslatef(0.3f * k, 0.0f, 0.0f);
      glMultMatrixd(scene.view_.m);
      DrawAxes(phase, ctx, style);
      glPopMatrix();
      k++;
    }
  }
  glPopMatrix();
}

}  // namespace

void DoRepaint(Scene &scene, GLContext &ctx, int pass) {
  BeginFrame(scene, ctx);
  glCallList(LIST_CELL);
  glEnable(GL_CULL_FACE);
  if (!ctx.drawMotionPicture_ || !ctx.motion_.Draw(ctx)) {
    if (DrawsBatch(ctx)) {
      for (const Part &part : AtomAndBondParts(ctx)) DrawPart(ctx, part);
    } else {
      glCallList(LIST_ATOMS);
      if (!ctx.bondsLeftOut_) glCallList(LIST_BONDS);
    }
  }
  FinishFrame(scene, ctx, pass);
}

SteppedRepaint::SteppedRepaint(Scene &scene, GLContext &ctx, bool antialias)
    : scene_(scene), ctx_(ctx), antialias_(antialias) {}

bool SteppedRepaint::Step(double seconds) {
  if (finished_) return true;
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
           seconds;
  };
  if (!started_) {
    RestoreShapeDetail(scene_, ctx_);
    BeginPicture(scene_, ctx_, StyleShapeDetail(scene_.style_));
    if (antialias_) glClear(GL_ACCUM_BUFFER_BIT);
    started_ = true;
  }
  // The pieces of the atom and bond lists in the order the lists call them,
  // or the batch in place of those that draw its objects.
  const std::vector<Part> pieces = AtomAndBondParts(ctx_);
  const int passes = antialias_ ? 5 : 1;
  const float N = static_cast<float>(ctx_.LineWidthFactor() * ctx_.width_);
  while (pass_ < passes) {
    if (piece_ == 0) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    if (antialias_)
      glTranslatef(2.0f * kJitter[pass_][0] / N, 2.0f * kJitter[pass_][1] / N, 0.0f);
    BeginFrame(scene_, ctx_);
    if (piece_ == 0) glCallList(LIST_CELL);
    glEnable(GL_CULL_FACE);
    // At least one piece a step, so that every step gets on.
    while (piece_ < pieces.size()) {
      DrawPart(ctx_, pieces[piece_++]);
      if (spent()) break;
    }
    if (piece_ < pieces.size()) {
      EndFrame();
      glPopMatrix();
      return false;
    }
    FinishFrame(scene_, ctx_, pass_);
    glPopMatrix();
    if (antialias_) glAccum(GL_ACCUM, 0.2f);
    pass_++;
    piece_ = 0;
    if (pass_ < passes && spent()) return false;
  }
  if (antialias_) glAccum(GL_RETURN, 1.0f);
  finished_ = true;
  return true;
}

void DrawVolumetricData(Scene &scene, int pass, unsigned int *textures) {
  if (!(scene.dataFlags_ & Crystal::HAS_GRID)) return;
  XStyle &style = scene.style_;
  const unsigned int texture = SectionTexture(style, textures);
  glLoadName(kNoObjectName);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const bool sections = (style.flags_ & XStyle::ShowSections) != 0;
  if (sections)
    for (unsigned long p = 0; p < scene.phases_.size(); p++)
      RenderBoundary(*scene.phases_[p], scene.view_, texture, style.sectionMode_, -1);
  if (style.flags_ & XStyle::ShowIsosurfaces) DrawIsosurface(scene, pass, texture);
  for (unsigned long p = 0; p < scene.phases_.size(); p++)
    RenderBoundary(*scene.phases_[p], scene.view_, texture, style.sectionMode_, sections ? 1 : 0);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
}

void SetLights(Scene &scene) {
  for (int k = 0; k < 4; k++) {
    const Light &light = scene.style_.lights_[k];
    const GLenum id = GL_LIGHT0 + k;
    float ambient[4], diffuse[4], specular[4];
    int sum = 0;
    for (int c = 0; c < 4; c++) {
      ambient[c] = light.ambient_[c] / 255.0f;
      diffuse[c] = light.diffuse_[c] / 255.0f;
      specular[c] = light.specular_[c] / 255.0f;
      if (c < 3) sum += light.ambient_[c] + light.diffuse_[c] + light.specular_[c];
    }
    // A light whose colours are all black is off, whatever its alpha bytes.
    if (sum == 0) {
      glDisable(id);
      continue;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(light.matrix_);
    glLightfv(id, GL_POSITION, light.position_);
    glLightfv(id, GL_SPOT_DIRECTION, light.direction_);
    glLightfv(id, GL_AMBIENT, ambient);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
    glEnable(id);
  }
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  if (version && std::atoi(version) >= 2)
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glEnable(GL_LIGHTING);
}

void DrawIsosurface(Scene &scene, int, unsigned int texture) {
  const Isosurf *iso = scene.isosurface_.get();
  if (!iso) return;
  const unsigned long nv = iso->vertices_.rows();
  if (nv == 0 || iso->triangles_.rows() == 0) return;
  // Tables that do not run in parallel with the vertices are not drawn.
  if (iso->normals_.rows() < nv || iso->colours_.rows() < nv) return;
  XStyle &style = scene.style_;
  SetLineWidth(0.1f);
  SetMaterial(style.surfaceMaterial_);
  if (style.surfaceFlags_ == 1) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  } else if (style.surfaceFlags_ == 2) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glPointSize(1.0f);
  } else if (style.surfaceFlags_ == 0) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  // Line smoothing changes no filled triangle, but with polygon offset on
  // it sends every triangle down the software renderer's slow road.
  const bool smooth = style.surfaceFlags_ == 0 && glIsEnabled(GL_LINE_SMOOTH);
  if (smooth) glDisable(GL_LINE_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, iso->vertices_.data());
  glNormalPointer(GL_FLOAT, 0, iso->normals_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, iso->colours_.data());
  const bool textured = (scene.dataFlags_ & Crystal::HAS_TEXTURE) &&
                        (style.flags_ & XStyle::ColourBySecondGrid) &&
                        iso->texCoords_.size() >= nv;
  if (textured) {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, texture);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(1, GL_FLOAT, 0, iso->texCoords_.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(iso->triangles_.size()), GL_UNSIGNED_INT,
                 iso->triangles_.data());
  if (textured) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_1D);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (smooth) glEnable(GL_LINE_SMOOTH);
}

void RenderBoundary(Crystal &phase, Matrix4D &view, unsigned int texture, char mode, int side) {
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (mode < 0) {
    // s becomes -s: the colour scale runs the other way under wrapping.
    const double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMultMatrixd(mirror);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (side >= 0) {
    for (unsigned long i = 0; i < phase.planesExpanded_.size(); i++) {
      const Slice &plane = *phase.planesExpanded_[i];
      if (plane.triangles_.empty()) continue;
      glColor4ub(255, 255, 255, plane.colour_[3]);
      DrawSectionMesh(plane);
    }
  }
  if (side != 0 && !phase.boundarySections_.empty()) {
    const unsigned char *c = phase.boundarySections_[0]->colour_;
    glColor4ub(c[0], c[1], c[2], c[3]);
    auto drawFacing = [&](const Slice &plane) {
      float n[3] = {static_cast<float>(plane.normal_[0]), static_cast<float>(plane.normal_[1]),
                    static_cast<float>(plane.normal_[2])};
      float t[3];
      view.Transform(n, t);
      if (t[2] * side >= 0.0f) DrawSectionMesh(plane);
    };
    for (unsigned long i = 0; i < phase.boundarySections_.size(); i++)
      drawFacing(*phase.boundarySections_[i]);
    for (unsigned long i = 0; i < phase.cutPlanesExpanded_.size(); i++)
      drawFacing(*phase.cutPlanesExpanded_[i]);
  }
  if (mode < 0) {
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_1D);
  glEnable(GL_LIGHTING);
}

void DrawCrystalShape(Scene &scene, GLContext &ctx) {
  XStyle &style = scene.style_;
  if (!(style.flags_ & XStyle::ShowShape)) return;
  const int w = ctx.LineWidthFactor();
  glLoadName(kNoObjectName);
  SetMaterial(style.shapeMaterial_);
  glEnable(GL_BLEND);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetLineWidth(w * style.shapeEdgeWidth_);

  const unsigned long nPhases = scene.phases_.size();
  const unsigned long first = static_cast<unsigned long>(
      scene.atomCount_ + scene.bondCount_ + scene.polyhedronCount_ + scene.planeCount_ + 1);
  auto phaseOf = [&](const Face &f) -> Crystal * {
    if (nPhases == 0) return nullptr;
    long k = f.id_ % static_cast<long>(nPhases);
    if (k < 0) k += static_cast<long>(nPhases);
    Crystal *phase = scene.phases_[static_cast<unsigned long>(k)];
    return (phase->displayMask_ & Crystal::SHOW_SHAPE) ? phase : nullptr;
  };
  auto edges = [](const Face &f) {
    glBegin(GL_LINES);
    for (unsigned long e = 0; e + 1 < f.edges_.rows(); e += 2) {
      glVertex3fv(f.edges_.row(e));
      glVertex3fv(f.edges_.row(e + 1));
    }
    glEnd();
  };
  const unsigned char *edge = style.shapeEdgeColour_;

  if (style.shapeMode_ == 2) {
    glColor4ub(edge[0], edge[1], edge[2], edge[3]);
    glDisable(GL_LIGHTING);
    for (unsigned long i = 0; i < scene.faces_.size(); i++) {
      const Face &f = *scene.faces_[i];
      if (!phaseOf(f)) continue;
      glLoadName(static_cast<GLuint>(first + i));
      edges(f);
    }
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
    for (unsigned long i = 0; i < scene.faces_.size(); i++) {
      const Face &f = *scene.faces_[i];
      Crystal *phase = phaseOf(f);
      if (!phase) continue;
      glLoadName(static_cast<GLuint>(first + i));
      const unsigned char *c = style.shapeMode_ == 1 ? f.colour_ : phase->formColour_;
      glColor4ub(c[0], c[1], c[2], c[3]);
      glNormal3d(f.normal_[0], f.normal_[1], f.normal_[2]);
      if (f.flags_ & HKLPlane::SELECTED) {
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
      } else {
        glEnable(GL_BLEND);
        glEnable(GL_LIGHTING);
      }
      glBegin(GL_TRIANGLE_FAN);
      for (unsigned long v = 0; v < f.vertices_.rows(); v++) glVertex3fv(f.vertices_.row(v));
      glEnd();
      if (style.shapeEdgeMode_ != 0) {
        glDisable(GL_LIGHTING);
        glColor4ub(edge[0], edge[1], edge[2], edge[3]);
        edges(f);
      }
    }
  }

  // Selected faces are outlined with a dashed line in the highlight colour.
  glDisable(GL_LIGHTING);
  for (unsigned long i = 0; i < scene.faces_.size(); i++) {
    const Face &f = *scene.faces_[i];
    if (!(f.flags_ & HKLPlane::SELECTED) || !phaseOf(f)) continue;
    glLoadName(static_cast<GLuint>(first + i));
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(w, 0x00FF);
    glColor3f(1.0f, 0.8f, 0.0f);
    edges(f);
    glDisable(GL_LINE_STIPPLE);
  }
  glDisable(GL_BLEND);
}
