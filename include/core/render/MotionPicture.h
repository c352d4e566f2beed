// A light picture of a large scene's atoms and bonds, drawn while the view
// moves: every ball one point drawn as a shaded disc, every bond one line
// from ball surface to ball surface, all of one size in one array call.
//
// Drawing a ball costs a display-list call of its own, however coarse the
// sphere; under a software renderer that alone takes about half a second for
// 100 000 atoms. As points and lines the same atoms and bonds take a few
// draw calls. The atom and bond lists record into this picture as they are
// compiled, so it shows exactly what they draw.
#pragma once

#include <functional>
#include <vector>

class GLContext;

class MotionPicture {
 public:
  // Forgets every ball and stick.
  void Clear();
  void ClearBalls();
  void ClearSticks();

  // A ball of radius r (model units) at p in colour rgb; `atom` numbers the
  // atom over all phases (its selection name less one), so that sticks can
  // start at its surface.
  void AddBall(unsigned long atom, const float *p, float r, const unsigned char *rgb);
  // A bond between atoms a and b at pa and pb, from one ball's surface to
  // the other's, the first half in rgbA and the second in rgbB. `radius` > 0
  // is a cylinder radius in model units, < 0 a line width in pixels.
  void AddStick(unsigned long a, const float *pa, unsigned long b, const float *pb, float radius,
                const unsigned char *rgbA, const unsigned char *rgbB);

  // Calls `visit` with the centre and radius of every ball and with both
  // ends of every stick (with the cylinder's radius, or 0 for a line).
  void VisitShapes(const std::function<void(const float *p, float r)> &visit) const;

  bool Empty() const { return ballCount_ == 0 && stickCount_ == 0; }
  // The radius of the largest ball, and of the thickest cylinder stick, in
  // model units; 0 when there is none.
  float LargestBallRadius() const;
  float LargestStickRadius() const;
  unsigned long BallCount() const { return ballCount_; }
  unsigned long StickCount() const { return stickCount_; }

  // Draws with the current matrices and viewport into the current context
  // (lighting, texture and point state are restored). Returns false, having
  // drawn nothing, when a ball would come out larger than the largest point
  // the context can draw (a view zoomed in close): the caller then draws the
  // lists instead.
  bool Draw(GLContext &ctx) const;

 private:
  // Points or lines of one size: positions and RGBA colours.
  struct Batch {
    float size;  // ball or cylinder radius, or < 0 a line width in pixels
    std::vector<float> xyz;
    std::vector<unsigned char> rgba;
  };
  static Batch &BatchFor(std::vector<Batch> &batches, float size);

  std::vector<Batch> balls_, sticks_;
  std::vector<float> radiusOfAtom_;  // 0 for atoms drawn without a ball
  unsigned long ballCount_ = 0, stickCount_ = 0;
};
