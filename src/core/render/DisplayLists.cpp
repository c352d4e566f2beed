// Compiling the object lists of a scene: cell, atoms, bonds, polyhedra,
// lattice planes, labels and axes.
#include "core/render/DisplayLists.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "GLApi.h"
#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/render/AtomDrawing.h"
#include "core/render/GLContext.h"
#include "core/render/ListRoom.h"
#include "core/render/Repaint.h"
#include "core/scene/PolyhedralHiding.h"
#include "core/scene/Scene.h"

namespace {

// Divides the four specular components by 255, so 255 becomes 1.0 for GL; the shininess goes in
// unscaled. Only these two material properties are set here, for both sides of a face; the colours
// of the objects come from the glColor calls that follow.
void SetMaterial(const XStyle::Material &m) {
  const float specular[4] = {m.specular_[0] / 255.0f, m.specular_[1] / 255.0f,
                             m.specular_[2] / 255.0f, m.specular_[3] / 255.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess_);
}

bool Unlit(const XStyle &style) { return (style.flags_ & XStyle::LightingOff) != 0; }

// The frame of a bond cylinder as one matrix for glMultMatrixf: +z turned
// onto the bond by `angle` degrees about (-dy, dx, 0), at `start`, scaled by
// (radius, radius, length).
void CylinderMatrix(const float *start, float dx, float dy, double angle, float radius,
                    float length, GLfloat *m) {
  // The axis is perpendicular to both +z and the bond. dx and dy must not both be zero, or n is 0
  // and the divisions below fail; CreateBondList replaces such a pair with (1, 0) first. Example:
  // dx = 1, dy = 0, angle = 90 gives the axis (0, 1, 0), and the third column becomes (1, 0, 0),
  // so +z lands on +x.
  const double ax = -dy, ay = dx, n = std::sqrt(ax * ax + ay * ay);
  const double x = ax / n, y = ay / n;
  const double t = angle * kDegToRad, c = std::cos(t), sn = std::sin(t);
  // Rotation about the unit axis (x, y, 0), columns.
  const double R[3][3] = {{x * x * (1 - c) + c, x * y * (1 - c), -y * sn},
                          {x * y * (1 - c), y * y * (1 - c) + c, x * sn},
                          {y * sn, -x * sn, c}};
  const double scale[3] = {radius, radius, length};
  // GL stores matrices by column, hence 4 * col + row. Scaling whole columns applies the scale
  // before the rotation: the cylinder is stretched along its own axis and then turned.
  for (int col = 0; col < 3; col++) {
    for (int row = 0; row < 3; row++)
      m[4 * col + row] = static_cast<GLfloat>(R[col][row] * scale[col]);
    m[4 * col + 3] = 0.0f;
  }
  // Elements 12 to 14 are the translation. It is not scaled, so the cylinder's origin falls
  // exactly on `start`.
  for (int row = 0; row < 3; row++) m[12 + row] = start[row];
  m[15] = 1.0f;
}

}  // namespace

// Scene reaches the compiler through this function pointer, so this has to run before the scene
// asks for its lists through it.
void InstallDisplayListCompiler() { Scene::compileDisplayLists_ = &SetDisplayList; }

// Recompiles the object lists of the scene. Each Create call opens and closes its own GL list, as
// GL does not allow one list to be compiled inside another. Selection names run on from atoms to
// bonds, polyhedra and planes, each group starting from the scene's counts of the groups before
// it, so those counts must be up to date here.
void SetDisplayList(Scene &scene, GLContext &ctx) {
  CheckListRoom(scene, ctx);
  const int w = ctx.LineWidthFactor();
  // A new generation tells a picture being drawn in steps that the lists it was using have
  // changed.
  ctx.listGeneration_++;
  Create_Display_List_for_Object(scene, w);
  ctx.coarseShapes_ = ctx.bondsLeftOut_ = false;
  CreateCellList(scene, w);
  CreateAtomList(scene, ctx);
  CreateBondList(scene, ctx);
  CreatePolyList(scene, w);
  CreateLabelList(scene, ctx);
  CreateHKLList(scene, w);
  // Measured last, when the lists above have been rebuilt.
  ctx.listBytes_ = DisplayListBytes(scene);
}

// ---------------------------------------------------------------- cell

bool CellEdgeBox(const Crystal &phase, const XStyle &style, int lo[3], int hi[3]) {
  // On false, lo and hi are left unset, so callers must test the result before using them.
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE) || style.cellMode_ < 1 ||
      phase.cell_.latticeId_ == -1)
    return false;
  for (int k = 0; k < 3; k++) {
    // Mode 1 is the single cell from 0 to 1. The other modes widen the drawn range outward to
    // whole cells: -0.2 to 1.5 gives -1 to 2. The 1e-6 keeps rounding noise from adding a cell: an
    // upper limit of 1.0000005 still gives 1, not 2.
    if (style.cellMode_ == 1) {
      lo[k] = 0, hi[k] = 1;
    } else {
      lo[k] = static_cast<int>(std::floor(phase.range_[2 * k] + 1e-6f));
      hi[k] = static_cast<int>(std::ceil(phase.range_[2 * k + 1] - 1e-6f));
    }
  }
  return true;
}

void CreateCellList(Crystal &phase, XStyle &style, int w) {
  int lo[3], hi[3];
  if (!CellEdgeBox(phase, style, lo, hi)) return;
  // The pattern's bits are read from the lowest up: 0x0303 is two on and six off, 0x00FF eight on
  // and eight off. The factor w repeats each bit, so the dashes grow with the line width.
  if (style.cellLineStyle_ > 0) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(w, style.cellLineStyle_ == 1 ? 0x0303 : 0x00FF);
  }
  glPushMatrix();
  // GL applies the later call first: a vertex goes through layerMatrix_ and is then shifted by
  // layerOrigin_.
  glTranslatef(phase.layerOrigin_[0], phase.layerOrigin_[1], phase.layerOrigin_[2]);
  glMultMatrixd(phase.layerMatrix_.m);
  const MatrixD &A = phase.cell_.c2o_;
  // Turns whole-number cell coordinates into model coordinates by multiplying the column (i, j, k)
  // by A.
  auto vertex = [&](int i, int j, int k) {
    glVertex3d(A(0, 0) * i + A(0, 1) * j + A(0, 2) * k, A(1, 0) * i + A(1, 1) * j + A(1, 2) * k,
               A(2, 0) * i + A(2, 1) * j + A(2, 2) * k);
  };
  glBegin(GL_LINES);
  // Each grid point draws only the edges towards its next neighbour in i, j and k, and the upper
  // limits draw none outward. Edges shared by adjacent cells therefore appear once, which matters
  // for blended or dashed lines. A single cell has 8 points and gives 12 edges.
  for (int i = lo[0]; i <= hi[0]; i++)
    for (int j = lo[1]; j <= hi[1]; j++)
      for (int k = lo[2]; k <= hi[2]; k++) {
        if (i < hi[0]) vertex(i, j, k), vertex(i + 1, j, k);
        if (j < hi[1]) vertex(i, j, k), vertex(i, j + 1, k);
        if (k < hi[2]) vertex(i, j, k), vertex(i, j, k + 1);
      }
  glEnd();
  glPopMatrix();
  if (style.cellLineStyle_ > 0) glDisable(GL_LINE_STIPPLE);
}

void CreateCellList(Scene &scene, int w) {
  XStyle &style = scene.style_;
  // A GL query runs at once and is not recorded, so the smoothing state is the one at compile
  // time. Switching smoothing later affects the blending here only after the list is compiled
  // again.
  const bool smooth = glIsEnabled(GL_LINE_SMOOTH);
  glNewList(LIST_CELL, GL_COMPILE);
  glDisable(GL_LIGHTING);
  SetLineWidth(w * style.cellLineWidth_);
  glColor3ub(style.cellColour_[0], style.cellColour_[1], style.cellColour_[2]);
  // Smoothed lines blend their edges by coverage. The blend function is
  // set here rather than taken from whatever was drawn last: a fresh
  // context's default would draw the first picture's lines unsmoothed.
  if (smooth) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // One name covers the cell lines of every phase, so a pick does not take them for a numbered
  // object.
  glLoadName(kNoObjectName);
  for (unsigned long p = 0; p < scene.phases_.size(); p++)
    CreateCellList(*scene.phases_[p], style, w);
  glEnable(GL_LIGHTING);
  if (smooth) glDisable(GL_BLEND);
  glEndList();
}

// ---------------------------------------------------------------- pieces

namespace {

// List numbers of the pieces, far above the fixed lists: atoms from the
// first, bonds from the second.
const unsigned kAtomPieces = 0x100000, kBondPieces = 0x200000;

// Opens the first piece of a list compiled in pieces, deleting the old ones.
// A picture being drawn in steps from the old pieces starts again.
void BeginPieces(GLContext &ctx, std::vector<unsigned> &pieces, unsigned first, int per) {
  // Deletes one contiguous range starting at the first number. This relies on the pieces being
  // numbered without gaps, which holds because each new piece takes nextPiece_ and raises it by
  // one. It must come before the assign below, which forgets the old numbers.
  if (!pieces.empty()) glDeleteLists(pieces.front(), static_cast<GLsizei>(pieces.size()));
  ctx.listGeneration_++;
  pieces.assign(1, first);
  ctx.compilingPieces_ = &pieces;
  ctx.nextPiece_ = first + 1;
  ctx.pieceFill_ = 0;
  // A size of zero or less counts as 1, one object to a piece.
  ctx.piecePer_ = per > 0 ? per : 1;
  glNewList(first, GL_COMPILE);
}

// Closes the last piece and compiles `list` as the call of every piece.
void EndPieces(GLContext &ctx, unsigned list) {
  // The last piece must be closed before the main list can be opened. Clearing compilingPieces_
  // then turns NextListPiece into a no-op until the next BeginPieces.
  glEndList();
  ctx.compilingPieces_ = nullptr;
  glNewList(list, GL_COMPILE);
  const std::vector<unsigned> &pieces = list == LIST_ATOMS ? ctx.atomPieces_ : ctx.bondPieces_;
  // Inside a list only the call is recorded, not the contents of the piece. The order matters:
  // material and lighting are set in the first piece, and the later ones rely on that state. The
  // last piece may be empty, when the object count is a multiple of the piece size.
  for (unsigned n : pieces) glCallList(n);
  glEndList();
}

// Ends the open piece and opens the next, for the objects of the batch
// drawn one by one; returns its place among the pieces.
size_t BeginBatchPieces(GLContext &ctx) {
  // Closes the open piece even if it is not full, so that no piece mixes batched objects with the
  // others. The returned index splits the pieces: those before it hold what the batch does not,
  // those from it on repeat the batch.
  glEndList();
  const unsigned next = ctx.nextPiece_++;
  ctx.compilingPieces_->push_back(next);
  ctx.pieceFill_ = 0;
  glNewList(next, GL_COMPILE);
  return ctx.compilingPieces_->size() - 1;
}

}  // namespace

// To be called after each finished object. It counts the object and, when the piece is full,
// closes it and opens the next: with piecePer_ = 100 the 100th call does so. Without a compilation
// in pieces the first test ends it before anything is counted.
void NextListPiece(GLContext &ctx) {
  if (!ctx.compilingPieces_ || ++ctx.pieceFill_ < ctx.piecePer_) return;
  glEndList();
  const unsigned next = ctx.nextPiece_++;
  ctx.compilingPieces_->push_back(next);
  ctx.pieceFill_ = 0;
  glNewList(next, GL_COMPILE);
}

// ---------------------------------------------------------------- atoms

void CreateAtomList(Scene &scene, GLContext &ctx) {
  XStyle &style = scene.style_;
  // Both stores are filled again while the phases are compiled, so the previous balls must go
  // first.
  ctx.motion_.ClearBalls();
  ctx.batch_.ClearBalls();
  // Must come before the material and lighting calls, which would otherwise run immediately
  // instead of being recorded in the first piece.
  BeginPieces(ctx, ctx.atomPieces_, kAtomPieces, ctx.atomsPerPiece_);
  SetMaterial(style.atomMaterial_);
  if (Unlit(style)) glDisable(GL_LIGHTING);
  // The batch draws lit: unlit balls (with their outlines) stay in the list.
  ShapeBatch *batch = Unlit(style) ? nullptr : &ctx.batch_;
  const float f = static_cast<float>(ctx.fitFactor_ * scene.scale_);
  // Sums what the phases return, so that each phase numbers its atoms after those of the phases
  // before it.
  unsigned long base = 0;
  for (unsigned long p = 0; p < scene.phases_.size(); p++)
    base += CreateAtomList(*scene.phases_[p], ctx, style, f, base, batch);
  // An index past the last piece means that there are no batch pieces; it is replaced below if the
  // batch holds balls.
  ctx.atomBatchPiece_ = ctx.atomPieces_.size();
  if (!ctx.batch_.Balls().empty()) {
    ctx.atomBatchPiece_ = BeginBatchPieces(ctx);
    // Repeats the batched balls as ordinary list commands with the same names, so the list alone
    // can draw or pick the full set of atoms.
    for (const ShapeBatch::Ball &b : ctx.batch_.Balls()) {
      glColor3ub(b.rgba[0], b.rgba[1], b.rgba[2]);
      glLoadName(b.name);
      glPushMatrix();
      glTranslatef(b.p[0], b.p[1], b.p[2]);
      glScalef(b.r, b.r, b.r);
      glCallList(LIST_HEMISPHERE);
      glPopMatrix();
      NextListPiece(ctx);
    }
  }
  EndPieces(ctx, LIST_ATOMS);
}

// ---------------------------------------------------------------- bonds

unsigned long CreateBondList(Crystal &phase, XStyle &style, unsigned long base, int w,
                             GLContext *ctx, unsigned long atomBase, ShapeBatch *batch) {
  // ctx may be null: the bonds then go into whatever list is open, with no light picture recorded
  // and no division into pieces.
  MotionPicture *picture = ctx ? &ctx->motion_ : nullptr;
  // The full count is returned even when nothing is drawn. Names come from a bond's position, not
  // from how many were drawn, so hiding a phase or a bond does not renumber the others.
  const unsigned long count = phase.bonds_.size();
  if (!(phase.displayMask_ & Crystal::SHOW_BONDS) || !(style.flags_ & XStyle::ShowModel) ||
      style.modelKind_ == 1)
    return count;
  const long nAtoms = static_cast<long>(phase.atoms_.size());
  const long nSites = static_cast<long>(phase.sites_.size());
  // Worked out once for the phase; hiding.bonds is indexed like phase.bonds_. A bond is left out
  // below only if it is marked there and also carries SPANS_POLY.
  const PolyhedralHiding hiding = PolyhedralModelHiding(phase, style);
  for (unsigned long i = 0; i < count; i++) {
    const Bond &bond = *phase.bonds_[i];
    if (!(bond.flags_ & Bond::SHOWN)) continue;
    if (hiding.bonds[i] && (bond.flags_ & Bond::SPANS_POLY)) continue;
    // The atom indices, and then their site indices, are checked before use; a bond with an index
    // out of range is skipped, but keeps its number.
    if (bond.atom1_ < 0 || bond.atom1_ >= nAtoms || bond.atom2_ < 0 || bond.atom2_ >= nAtoms)
      continue;
    const XAtom &a1 = *phase.atoms_[bond.atom1_], &a2 = *phase.atoms_[bond.atom2_];
    if (a1.site_ < 0 || a1.site_ >= nSites || a2.site_ < 0 || a2.site_ >= nSites) continue;
    const XSite &s1 = *phase.sites_[a1.site_], &s2 = *phase.sites_[a2.site_];
    if (s1.occupancy_ == 0.0f || s2.occupancy_ == 0.0f) continue;

    int kind;
    float radius, width;
    const unsigned char *colour;
    // A bond's own specification counts only for model kinds below 3 and when its index is valid.
    // Otherwise the style's common settings apply.
    if (bond.spec_ >= 0 && static_cast<unsigned long>(bond.spec_) < phase.bondSpecs_.size() &&
        style.modelKind_ < 3) {
      const BondSpec &spec = *phase.bondSpecs_[bond.spec_];
      kind = spec.style_;
      radius = spec.radius_ * 0.4f;
      width = spec.width_;
      colour = spec.colour_;
    } else {
      // Model kind 3 forces two-coloured lines. Kind 4 allows cylinders only, so a line style such
      // as 5 becomes 1, the two-coloured cylinder, while 0 and 1 stay as they are.
      kind = style.modelKind_ == 3 ? 3 : style.bondStyle_;
      if (style.modelKind_ == 4 && kind > 1) kind = 1;
      radius = style.bondRadius_ * 0.4f;
      width = style.bondLineWidth_;
      colour = style.bondColour_;
    }
    // The bond as the light picture of a moving view shows it.
    auto record = [&](float size, const unsigned char *c1, const unsigned char *c2) {
      // Atom indices are local to a phase; atomBase makes them unique over the scene. The sign of
      // `size` tells the two forms apart: a positive cylinder radius, or a negative line width.
      if (picture)
        picture->AddStick(atomBase + static_cast<unsigned long>(bond.atom1_), a1.p_,
                          atomBase + static_cast<unsigned long>(bond.atom2_), a2.p_, size, c1, c2);
    };

    const float L = static_cast<float>(bond.length_);
    float dx = a2.p_[0] - a1.p_[0], dy = a2.p_[1] - a1.p_[1];
    // A bond along z has no sideways direction to take the axis from. Any horizontal axis serves,
    // and (1, 0) avoids the division by zero in CylinderMatrix.
    if (std::fabs(dx) < 1e-5f && std::fabs(dy) < 1e-5f) dx = 1.0f, dy = 0.0f;
    // The cylinder frame goes into the list as one matrix, so that a bond
    // costs one transform rather than three.
    auto cylinder = [&](float length) {
      // Multiplies onto the current matrix and leaves it changed, so each use stands between
      // glPushMatrix and glPopMatrix.
      GLfloat m[16];
      CylinderMatrix(a1.p_, dx, dy, bond.angle_, radius, length, m);
      glMultMatrixf(m);
    };
    // Where the colours of the two atoms meet on a two-coloured bond: the
    // first part's length, and the second's as a multiple of it.
    const bool sticks = style.modelKind_ == 3 || style.modelKind_ == 4;
    // For balls the colours meet in the middle of the visible part. With L = 2.0, r1 = 0.5 and r2
    // = 0.3, half is 0.5 + 1.2 * 0.5 = 1.1, leaving 0.6 visible on each side, and secondHalf is
    // 0.9 / 1.1, about 0.818. Sticks have no balls to allow for and split at L / 2.
    const float r1 = s1.radius_ * 0.4f, r2 = s2.radius_ * 0.4f;
    const float half = sticks ? L * 0.5f : r1 + (L - r1 - r2) * 0.5f;
    const float secondHalf = sticks ? 1.0f : (L - half) / half;
    // Names start at 1 after the base: with 10 atoms in the scene, the first bond is 11.
    const unsigned name = static_cast<unsigned>(base + i + 1);

    // Plain cylinders go to the batch instead of the open list. Selected bonds stay out because
    // they are drawn unlit, and lines because they are not cylinders. CreateBondList for the scene
    // adds the batched ones to the list afterwards.
    if (batch && (kind == 0 || kind == 1) && !(bond.flags_ & Bond::SELECTED)) {
      GLfloat m[16];
      if (kind == 0) {
        record(radius, colour, colour);
        CylinderMatrix(a1.p_, dx, dy, bond.angle_, radius, L, m);
        // A second length of 0 with no second colour marks a bond of one colour; the replay of the
        // batch tests for it.
        batch->AddBond(name, m, colour, 0.0f, nullptr);
      } else {
        record(radius, s1.colour_, s2.colour_);
        CylinderMatrix(a1.p_, dx, dy, bond.angle_, radius, half, m);
        batch->AddBond(name, m, s1.colour_, secondHalf, s2.colour_);
      }
      // Nothing was added to the open piece, so the call to NextListPiece is skipped as well.
      continue;
    }
    if (bond.flags_ & Bond::SELECTED) glDisable(GL_LIGHTING);
    glLoadName(static_cast<GLuint>(name));
    switch (kind) {
      case 0:
        record(radius, colour, colour);
        glPushMatrix();
        glColor3ub(colour[0], colour[1], colour[2]);
        cylinder(L);
        glCallList(LIST_CYLINDER);
        glPopMatrix();
        break;
      case 1:
        record(radius, s1.colour_, s2.colour_);
        glPushMatrix();
        glColor3ub(s1.colour_[0], s1.colour_[1], s1.colour_[2]);
        if (sticks) {
          cylinder(half);
          glCallList(LIST_CYLINDER);
          // The frame is already scaled, so one unit along z is the length of the first half, and
          // the second cylinder starts where the first ends.
          glTranslatef(0.0f, 0.0f, 1.0f);
          glColor3ub(s2.colour_[0], s2.colour_[1], s2.colour_[2]);
          glCallList(LIST_CYLINDER);
        } else {
          // The colours meet halfway along the part between the two balls.
          cylinder(half);
          glCallList(LIST_CYLINDER);
          // Up by one first-half length, then stretched to the second half.
          const GLfloat next[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, secondHalf, 0, 0, 0, 1, 1};
          glColor3ub(s2.colour_[0], s2.colour_[1], s2.colour_[2]);
          glMultMatrixf(next);
          glCallList(LIST_CYLINDER);
        }
        glPopMatrix();
        break;
      case 2:
      case 3:
      case 4:
      case 5:
        // Lines are recorded with a negative size, the width in pixels. Only kind 3 takes the
        // colours of the two atoms.
        record(-width * w, kind == 3 ? s1.colour_ : colour, kind == 3 ? s2.colour_ : colour);
        glDisable(GL_LIGHTING);
        SetLineWidth(width * w);
        if (kind == 4 || kind == 5) {
          glEnable(GL_LINE_STIPPLE);
          glLineStipple(w, kind == 4 ? 0x0303 : 0x00FF);
        }
        glBegin(GL_LINES);
        // GL takes the colour in force at each vertex, so for kind 3 the second colour must be set
        // between the two vertices. The line then blends from one to the other under smooth
        // shading.
        if (kind == 3)
          glColor3ub(s1.colour_[0], s1.colour_[1], s1.colour_[2]);
        else
          glColor3ub(colour[0], colour[1], colour[2]);
        glVertex3fv(a1.p_);
        if (kind == 3) glColor3ub(s2.colour_[0], s2.colour_[1], s2.colour_[2]);
        glVertex3fv(a2.p_);
        glEnd();
        if (kind == 4 || kind == 5) glDisable(GL_LINE_STIPPLE);
        break;
      // An unknown kind draws nothing but still counts towards the piece.
      default:
        break;
    }
    // Lighting comes back for the next bond unless the style draws unlit
    // (only where this bond switched it off).
    if (!Unlit(style) && ((bond.flags_ & Bond::SELECTED) || kind >= 2)) glEnable(GL_LIGHTING);
    if (ctx) NextListPiece(*ctx);
  }
  return count;
}

void CreateBondList(Scene &scene, GLContext &ctx) {
  XStyle &style = scene.style_;
  const int w = ctx.LineWidthFactor();
  ctx.motion_.ClearSticks();
  ctx.batch_.ClearBonds();
  BeginPieces(ctx, ctx.bondPieces_, kBondPieces, ctx.bondsPerPiece_);
  SetMaterial(style.bondMaterial_);
  if (Unlit(style)) glDisable(GL_LIGHTING);
  // The batch draws lit: unlit bonds stay in the list.
  ShapeBatch *batch = Unlit(style) ? nullptr : &ctx.batch_;
  // Two separate counts: base gives selection names and starts after all the atoms of the scene,
  // while atomBase counts the atoms of the phases already done, for the light picture.
  unsigned long base = static_cast<unsigned long>(scene.atomCount_), atomBase = 0;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    base += CreateBondList(*scene.phases_[p], style, base, w, &ctx, atomBase, batch);
    atomBase += scene.phases_[p]->atoms_.size();
  }
  // As with the atoms, an index past the end stands for no batch pieces.
  ctx.bondBatchPiece_ = ctx.bondPieces_.size();
  if (!ctx.batch_.Bonds().empty()) {
    ctx.bondBatchPiece_ = BeginBatchPieces(ctx);
    for (const ShapeBatch::Bond &b : ctx.batch_.Bonds()) {
      glLoadName(b.name);
      glPushMatrix();
      glColor3ub(b.rgba[0], b.rgba[1], b.rgba[2]);
      GLfloat m[16];
      // The batch keeps 12 floats per bond, four columns of three. GL needs 16, so the bottom row
      // 0, 0, 0, 1 is put back.
      for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 3; row++) m[4 * col + row] = b.m[3 * col + row];
        m[4 * col + 3] = col == 3 ? 1.0f : 0.0f;
      }
      glMultMatrixf(m);
      glCallList(LIST_CYLINDER);
      if (b.second > 0.0f) {
        // Moves up by one first length and scales z to the second. In the example of half = 1.1
        // and a factor of 0.818, the second part runs from 1.1 to 2.0, the full bond length.
        const GLfloat next[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, b.second, 0, 0, 0, 1, 1};
        glColor3ub(b.rgba2[0], b.rgba2[1], b.rgba2[2]);
        glMultMatrixf(next);
        glCallList(LIST_CYLINDER);
      }
      glPopMatrix();
      NextListPiece(ctx);
    }
  }
  if (!Unlit(style)) glEnable(GL_LIGHTING);
  EndPieces(ctx, LIST_BONDS);
}

// ---------------------------------------------------------------- polyhedra

void CreatePolyList(Scene &scene, int w) {
  XStyle &style = scene.style_;
  // The list is opened even if nothing is to be drawn: compiling an empty one replaces the old
  // polyhedra.
  glNewList(LIST_POLYHEDRA, GL_COMPILE);
  if ((style.flags_ & XStyle::ShowModel) && !scene.polyhedra_.empty() && style.modelKind_ == 2 &&
      style.polyhedronStyle_ != 0 && style.polyhedronStyle_ != 5) {
    const bool unlit = Unlit(style);
    SetMaterial(style.polyMaterial_);
    if (unlit) glDisable(GL_LIGHTING);
    SetLineWidth(w * style.polyEdgeWidth_);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The name of the first polyhedron: with 10 atoms and 5 bonds it is 16. Adding k, the position
    // in the scene, keeps names steady when some polyhedra are skipped.
    const unsigned long first =
        static_cast<unsigned long>(scene.atomCount_ + scene.bondCount_) + 1;
    for (unsigned long k = 0; k < scene.polyhedra_.size(); k++) {
      const Polyhedron &poly = *scene.polyhedra_[k];
      if (poly.phase_ < 0 || static_cast<unsigned long>(poly.phase_) >= scene.phases_.size())
        continue;
      Crystal &phase = *scene.phases_[poly.phase_];
      if (!(phase.displayMask_ & Crystal::SHOW_POLY) || !(poly.flags_ & Polyhedron::SHOWN))
        continue;
      const XAtom *centre = poly.GetAtom(scene.phases_);
      if (!centre || centre->site_ < 0 ||
          static_cast<unsigned long>(centre->site_) >= phase.sites_.size())
        continue;
      const bool selected = (poly.flags_ & Polyhedron::SELECTED) != 0;
      const bool lit = !selected && !unlit;
      // Set anew for each polyhedron, since the one before may have been selected. A selected one
      // is drawn unlit and without blending, so its faces are opaque.
      if (lit) {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
      }
      glLoadName(static_cast<GLuint>(first + k));
      const unsigned char *colour = phase.sites_[centre->site_]->polyColour_;
      const long nAtoms = static_cast<long>(phase.atoms_.size());
      // Back faces (turned away from the viewer) first, then the front ones.
      for (int front = 0; front < 2; front++) {
        // Blending depends on the order of drawing, so the far side has to come first. A depth of
        // exactly 0 counts as back. The sides are fixed when the list is compiled; later changes
        // of depth_ show only after recompiling.
        auto isThisSide = [&](const Polyface &f) { return (f.depth_ > 0.0f) == (front == 1); };
        // An alpha of 0 leaves out the faces, while the edges below are still drawn.
        if (colour[3] != 0) {
          glColor4ub(colour[0], colour[1], colour[2], colour[3]);
          for (unsigned long fi = 0; fi < poly.faces_.size(); fi++) {
            const Polyface &f = *poly.faces_[fi];
            if (!isThisSide(f)) continue;
            // Each face as the triangles of its fan: Mesa's selection and
            // feedback modes keep only the first of several fans in a list.
            glBegin(GL_TRIANGLES);
            glNormal3fv(f.normal_);
            // `corner` is the first valid vertex and `previous` the last one used: vertices 4, 7,
            // 9, 2 give the triangles (4, 7, 9) and (4, 9, 2). Indices out of range are passed
            // over, and fewer than three valid ones give no triangle.
            int corner = -1, previous = -1;
            for (int v : f.vertices_) {
              if (v < 0 || v >= nAtoms) continue;
              if (corner < 0) {
                corner = v;
              } else if (previous < 0) {
                previous = v;
              } else {
                glVertex3fv(phase.atoms_[corner]->p_);
                glVertex3fv(phase.atoms_[previous]->p_);
                glVertex3fv(phase.atoms_[v]->p_);
                previous = v;
              }
            }
            glEnd();
          }
        }
        // Edges are drawn within the same pass as their faces, so the back edges lie beneath the
        // translucent front faces.
        if (style.polyEdgeMode_ == 1) {
          if (lit) glDisable(GL_LIGHTING);
          glColor3ub(style.polyColour_[0], style.polyColour_[1], style.polyColour_[2]);
          for (unsigned long fi = 0; fi < poly.faces_.size(); fi++) {
            const Polyface &f = *poly.faces_[fi];
            if (!isThisSide(f) || f.vertices_.empty()) continue;
            glBegin(GL_LINE_STRIP);
            for (int v : f.vertices_)
              if (v >= 0 && v < nAtoms) glVertex3fv(phase.atoms_[v]->p_);
            const int v0 = f.vertices_[0];
            if (v0 >= 0 && v0 < nAtoms) glVertex3fv(phase.atoms_[v0]->p_);
            glEnd();
          }
          if (lit) glEnable(GL_LIGHTING);
        }
      }
    }
    // Leaves blending off, lighting on and filled polygons for whatever is drawn after this list.
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glEndList();
}

// ---------------------------------------------------------------- lattice planes

unsigned long CreateHKLList(Crystal &phase, XStyle &style, unsigned long base) {
  const unsigned long count = phase.planesExpanded_.size();
  const VolData *data = phase.volData_.get();
  // Planes are not drawn for a phase that has volume data. The count is returned all the same, so
  // the numbering of the next phase does not shift.
  if ((data && data->HasData()) || !(phase.displayMask_ & Crystal::SHOW_PLANES)) return count;
  glEnable(GL_BLEND);
  // Client array state takes effect at once and is not recorded, so it must be switched off again
  // at the end of this function.
  glEnableClientState(GL_VERTEX_ARRAY);
  for (unsigned long i = 0; i < count; i++) {
    const Slice &plane = *phase.planesExpanded_[i];
    const unsigned long n = plane.outline_.rows();
    if (n == 0) continue;
    glLoadName(static_cast<GLuint>(base + i + 1));
    glColor4ub(plane.colour_[0], plane.colour_[1], plane.colour_[2], plane.colour_[3]);
    glNormal3d(plane.normal_[0], plane.normal_[1], plane.normal_[2]);
    // The pointer itself is not stored in the list. glDrawArrays copies the vertices while
    // compiling, so the outline may change or go away later without harming the list.
    glVertexPointer(3, GL_FLOAT, 0, plane.outline_.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(n));
    if (style.planeEdgeMode_ != 0) {
      glColor3ub(plane.colour_[0], plane.colour_[1], plane.colour_[2]);
      // Closed by returning to the first corner.
      std::vector<GLuint> closed(n + 1);
      // Four corners give the indices 0, 1, 2, 3, 0. Like the vertices, they are read during the
      // call, so a local vector is enough.
      for (unsigned long k = 0; k < n; k++) closed[k] = static_cast<GLuint>(k);
      closed[n] = 0;
      glDrawElements(GL_LINE_STRIP, static_cast<GLsizei>(n + 1), GL_UNSIGNED_INT, closed.data());
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  return count;
}

void CreateHKLList(Scene &scene, int w) {
  XStyle &style = scene.style_;
  glNewList(LIST_PLANES, GL_COMPILE);
  SetMaterial(style.planeMaterial_);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetLineWidth(w * style.planeEdgeWidth_);
  // Planes are numbered after atoms, bonds and polyhedra: with 10, 5 and 2 of them, the first
  // plane is 18.
  unsigned long base =
      static_cast<unsigned long>(scene.atomCount_ + scene.bondCount_ + scene.polyhedronCount_);
  for (unsigned long p = 0; p < scene.phases_.size(); p++)
    base += CreateHKLList(*scene.phases_[p], style, base);
  glEndList();
}

// ---------------------------------------------------------------- labels and axes

void CreateLabelList(Crystal &phase, GLContext &ctx, XStyle &style) {
  if ((phase.displayMask_ & Crystal::SHOW_ATOMS) && (style.flags_ & XStyle::ShowModel)) {
    // The balls' radius scale: full size in model kind 1, 0.4 of it otherwise. Offsets below are
    // based on the scaled radius, to clear the ball.
    const float K = style.modelKind_ == 1 ? 1.0f : 0.4f;
    const long nSites = static_cast<long>(phase.sites_.size());
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      XAtom &atom = *phase.atoms_[i];
      if (!(atom.flags_ & XAtom::SHOWN) || atom.site_ < 0 || atom.site_ >= nSites) continue;
      XSite &site = *phase.sites_[atom.site_];
      if (site.occupancy_ == 0.0f) continue;
      // Such an atom is left out only if its site has BOND_RESULT_1 and the atom itself has no
      // bond; its label goes with it.
      if ((style.flags_ & XStyle::HideNonBonding) && (site.flags_ & XSite::BOND_RESULT_1) &&
          !(atom.flags_ & XAtom::HAS_BOND))
        continue;
      const float r = site.radius_ * K;
      if (style.flags_ & XStyle::MarkEnantiomorphs) {
        float offset[3] = {0.0f, -0.2f * r, 1.1f * r};
        bool mark = true;
        // DET_ZERO is tested first and moves the mark to the left; DET_NEGATIVE alone leaves it
        // centred. With neither flag there is no mark.
        if (atom.flags_ & XAtom::DET_ZERO)
          offset[0] = -0.4f * r;
        else if (!(atom.flags_ & XAtom::DET_NEGATIVE))
          mark = false;
        if (mark) {
          // About r * contentScale_ model units across.
          const float size = ctx.width_ * 0.0078125f * ctx.font_.fontSize_ * r;
          ctx.PrintText(atom.p_, offset, size, GLContext::TEXT_CENTRE, 0, "/", 240);
        }
      }
      if (atom.flags_ & XAtom::LABEL_SHOWN) {
        // Adding the radius lifts the text from the atom's centre to in front of its ball.
        float offset[3] = {0.0f, 0.0f, style.labelOffsetZ_ + r};
        const char *text = (style.flags_ & XStyle::LabelSiteNames) ? site.label_ : site.symbol_;
        ctx.PrintText(atom.p_, offset, style.labelSize_, GLContext::TEXT_CENTRE, LIST_ZOOM_INVERSE,
                      text, 96);
      }
    }
  }
  if ((phase.displayMask_ & Crystal::SHOW_SHAPE) && (style.flags_ & XStyle::ShowShape)) {
    for (unsigned long i = 0; i < phase.faces_.size(); i++) {
      const Face &face = *phase.faces_[i];
      const unsigned long n = face.vertices_.rows();
      if (!(face.flags_ & Face::LABEL_SHOWN) || n == 0) continue;
      // The label sits at the mean of the face's corners. Faces without corners were skipped
      // above, so the division by n is never by zero.
      float anchor[3] = {0.0f, 0.0f, 0.0f};
      for (unsigned long v = 0; v < n; v++)
        for (int k = 0; k < 3; k++) anchor[k] += face.vertices_.row(v)[k];
      for (float &a : anchor) a /= static_cast<float>(n);
      char text[96];
      std::snprintf(text, sizeof text, "(%g %g %g)", face.hkl_[0], face.hkl_[1], face.hkl_[2]);
      float offset[3] = {0.0f, 0.0f, style.labelOffsetZ_};
      ctx.PrintText(anchor, offset, style.labelSize_, GLContext::TEXT_CENTRE, LIST_ZOOM_INVERSE,
                    text, 96);
    }
  }
}

void CreateLabelList(Scene &scene, GLContext &ctx) {
  glNewList(LIST_LABELS, GL_COMPILE);
  // Numbered objects start at 1, so name 0 keeps labels from being picked as one of them.
  glLoadName(0);
  for (unsigned long p = 0; p < scene.phases_.size(); p++)
    CreateLabelList(*scene.phases_[p], ctx, scene.style_);
  glEndList();
}

// Draws straight into the current list or picture; it opens no list of its own.
void CreateAxisList(Crystal &phase, GLContext &ctx, XStyle &style) {
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE) || style.compassMode_ == 0) return;
  glLoadName(0);
  glColor3f(0.9f, 0.9f, 0.9f);
  glPushMatrix();
  glScalef(0.015f, 0.015f, 0.015f);
  glCallList(LIST_HEMISPHERE);
  glPopMatrix();
  static const unsigned char kColours[3][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 3; i++) {
    const float *v = phase.axes_[i];
    // Both this axis and the angle below have the opposite sign to the usual choice, and the two
    // cancel: the arrow still turns from +z onto v.
    double ax = v[1], ay = -v[0];
    if (std::fabs(ax) < 1e-5 && std::fabs(ay) < 1e-5) ax = 1.0, ay = 0.0;
    // The cosine of the angle to +z, taking v to be 0.08 long, like the shaft. Rounding can push
    // it just past 1, where acos gives NaN, hence the limits.
    double c = v[2] / 0.08;
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    glColor4ub(kColours[i][0], kColours[i][1], kColours[i][2], kColours[i][3]);
    glPushMatrix();
    glRotated(-std::acos(c) * kRadToDeg, ax, ay, 0.0);
    glScalef(0.005f, 0.005f, 0.08f);
    glCallList(LIST_ARROW_SHAFT);
    // Multiplies onto the shaft's scale: the head becomes 0.0075 wide and 0.016 long in the units
    // of the model.
    glScalef(1.5f, 1.5f, 0.2f);
    glCallList(LIST_ARROW_HEAD);
    glPopMatrix();
  }
  // Mode 2 shows the arrows without letters. The letters stand at 1.8 times the axis, beyond the
  // tip: 0.144 for an axis of 0.08.
  if (style.compassMode_ != 2) {
    for (int i = 0; i < 3; i++) {
      float at[3] = {1.8f * phase.axes_[i][0], 1.8f * phase.axes_[i][1], 1.8f * phase.axes_[i][2]};
      float offset[3] = {0.0f, 0.0f, 0.0f};
      ctx.PrintText(at, offset, style.labelSize_, GLContext::TEXT_CENTRE, 0,
                    phase.axisLabels_[i], 96);
    }
  }
}
