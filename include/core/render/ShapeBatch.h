// The plain balls and bond cylinders of a scene, drawn from arrays in a
// picture of pixels.
//
// A ball or bond drawn through the display lists costs a call with its own
// matrix and colour; under a software renderer those calls, not the
// triangles, take most of the picture of a large scene whose atoms cover a
// few pixels. The atom and bond lists therefore hand their plainest objects
// (lit and unselected balls with nothing else drawn on them, lit and
// unselected cylinder bonds) to this batch as they are compiled. A picture
// in pixels draws them some thousands at a time: the unit mesh of the
// picture moved, scaled and turned on the CPU, with its colour per vertex,
// in one array call per chunk. The lists still draw every one of them
// with its selection name, in pieces of their own after the other objects,
// for selection and feedback (vector output).
//
// Balls and bonds that come out only a few pixels wide would still cost
// the renderer more triangles, and more lit vertices, than their size
// shows. Lit by directional lights, a picture
// draws the smallest as sprites instead: each ball one quad facing the
// viewer and (where a caller asks for them, see SetSpriteLimits) each bond
// one flat strip along its axis, unlit, shaded per pixel by two
// textures that hold the lighting of a unit sphere under the lights and
// material in force (the diffuse and ambient part modulating the colour,
// the specular part added, moved on each ball and bond as a local viewer
// moves it). A ball's quad rises from its rim to its front through the
// quad's middle, so that what enters or touches it meets it at nearly the
// depth of the round ball.
#pragma once

#include <cstddef>
#include <vector>

// A unit shape: vertices, their normals and triangles indexing them.
struct ShapeMesh {
  std::vector<float> vertices, normals;
  std::vector<unsigned> triangles;
};

class ShapeBatch {
 public:
  // A ball of radius r at p in colour rgb (alpha 255), selection name `name`.
  struct Ball {
    float p[3];
    float r;
    unsigned name;
    unsigned char rgba[4];
  };
  // A bond: the unit cylinder (radius 1 about +z from z = 0 to 1) mapped by
  // the affine m (the columns of x, y and z, then the origin), in rgba.
  // With `second` > 0 a second cylinder in rgba2 follows from z = 1,
  // stretched along z by `second`.
  struct Bond {
    float m[12];
    float second;
    unsigned name;
    unsigned char rgba[4], rgba2[4];
  };

  void ClearBalls() {
    balls_.clear();
    ballSpritesDrawn_ = 0;
  }
  void ClearBonds() {
    bonds_.clear();
    bondTrianglesDrawn_ = 0;
    bondSpritesDrawn_ = 0;
  }
  void AddBall(unsigned name, const float *p, float r, const unsigned char *rgb);
  // m as glMultMatrixf takes it (4 x 4, column by column, last row 0 0 0 1).
  void AddBond(unsigned name, const float *m, const unsigned char *rgb, float second,
               const unsigned char *rgb2);
  const std::vector<Ball> &Balls() const { return balls_; }
  const std::vector<Bond> &Bonds() const { return bonds_; }

  // The shapes of the pictures that follow: the ball's hemisphere as the
  // ball list draws it (turned to the viewer) and the bond cylinder, rings
  // of `cylinderSlices` + 1 vertices from z = 0 up (the last of a ring at
  // the place of its first); an empty cylinder draws no bonds. Vertices
  // the ball's mesh repeats (a pole, the seam of a ring) are drawn once and
  // its triangles without area are left out.
  void SetMeshes(const ShapeMesh &ball, const ShapeMesh &cylinder, int cylinderSlices);
  // How many balls, or bonds, one array call draws.
  size_t BallsPerCall() const { return ballsPerCall_; }
  size_t BondsPerCall() const { return bondsPerCall_; }

  // Draw balls, or bonds, first .. first + count - 1 (those that exist)
  // with the current matrices, lights and material; the colour goes in
  // through the colour material, as a glColor before each would. Current
  // colour and client arrays are left as they were. Under a parallel
  // projection with back faces culled a cylinder is drawn with only the
  // sides that face the viewer, the same triangles the culling keeps of the
  // whole cylinder.
  void DrawBalls(size_t first, size_t count);
  void DrawBonds(size_t first, size_t count);
  // The triangles DrawBonds handed to the renderer since the bonds were
  // last cleared, and the sides of the cylinder mesh.
  // Used by the tests only: the counts of what was drawn and the mesh size, to check the level of
  // detail.
  size_t BondTrianglesDrawn() const { return bondTrianglesDrawn_; }
  int CylinderSlices() const { return slices_; }

  // Balls of at most this radius on the screen, and bonds of at most this
  // half width, in pixels, are drawn as sprites where sprites can be drawn.
  // Up to 2 pixels' radius ball sprites look as the mesh does (at most 1 %
  // of the pixels of rock salt differ by more than 16 in a channel); larger
  // ones differ on more, where bonds enter them and in their shading. Bond
  // strips of every width tried (half a pixel to 1.5) differ from the
  // cylinder mesh on 1 to 2 % of the pixels, in shading and where bonds
  // cross: bonds keep their mesh unless a caller asks for strips.
  static constexpr float kSpriteBallPixels = 2.0f;
  static constexpr float kSpriteBondPixels = 0.0f;
  // Other limits for the pictures that follow (0 draws no sprites of that
  // kind).
  void SetSpriteLimits(float ballPixels, float bondPixels) {
    spriteBallPixels_ = ballPixels;
    spriteBondPixels_ = bondPixels;
  }
  // Whether pictures may draw sprites (the default); without, every ball
  // and bond is drawn from the meshes.
  void SetSprites(bool on) { sprites_ = on; }
  // Used by the tests only: whether sprites are allowed.
  bool Sprites() const { return sprites_; }
  // The balls, and bond cylinders, drawn as sprites since the batch was
  // filled.
  // Used by the tests only: the counts of the sprites drawn.
  size_t BallSpritesDrawn() const { return ballSpritesDrawn_; }
  size_t BondSpritesDrawn() const { return bondSpritesDrawn_; }

 private:
  std::vector<Ball> balls_;
  std::vector<Bond> bonds_;
  // The sides of one cylinder drawn from ring vertex `first` on, `sides`
  // of them, into the arrays from vertex `at` on.
  void PutTube(const float *m, const unsigned char *rgba, int first, int sides, size_t at);
  // The index pattern of bondsPerCall_ bonds of two cylinders of `sides`
  // sides each.
  void MakeBondIndices(int sides);
  // The bonds of meshed_ from the cylinder mesh.
  void DrawMeshBonds();

  ShapeMesh ballGiven_, ball_, cylinder_;  // the ball as given, and welded
  int slices_ = 0, rings_ = 0;  // of the cylinder
  size_t ballsPerCall_ = 1, bondsPerCall_ = 1;
  // What every chunk shares: the ball normals and the indices of as many
  // copies of each mesh as one call draws (the bonds' for cylinders of
  // bondSides_ sides).
  std::vector<float> ballNormals_;
  std::vector<unsigned> ballIndices_, bondIndices_;
  int bondSides_ = 0;
  size_t bondTrianglesDrawn_ = 0;
  // The outward direction of each side of the unit cylinder (cos, sin).
  std::vector<float> sideDirections_;
  // A chunk's vertices, normals and colours.
  std::vector<float> xyz_, normals_;
  std::vector<unsigned char> rgba_;

  // Sprites: a vertex in eye coordinates with its colour and its places
  // in the two lighting textures.
  struct SpriteVertex {
    float x, y, z;
    float s0, t0, s1, t1;
    unsigned char rgba[4];
  };
  // What a picture's sprites are drawn with, taken from the OpenGL state.
  struct SpriteFrame {
    float m[16];         // model-view
    float xyScale, zScale;  // eye units per model unit across and in depth
    float pixels;        // pixels per eye unit
    bool perspective;    // else parallel
    bool localViewer;
    // The divisor of eye x and y on the screen at eye depth z: -z in
    // perspective, else 1; 0 at or behind the eye, where no sprite can be
    // as small as the limits ask.
    float Depth(float z) const {
      if (!perspective) return 1.0f;
      return z < 0.0f ? -z : 0.0f;
    }
    float light[3];      // the direction to the light whose highlight moves
    float halfway[3];    // its halfway vector seen from straight ahead
  };
  // True, with the frame, when the current state lets sprites stand in for
  // the meshes; makes the lighting textures for that state. Starts a run of
  // shapes: the list of meshed shapes and the sprite lists are emptied.
  bool BeginSprites(SpriteFrame &frame);
  // Draws the sprites gathered so far (balls, or else bond strips) and
  // empties the lists for the next ones.
  void FlushSprites(bool balls);
  void DrawSprites(const std::vector<SpriteVertex> &vertices,
                   const std::vector<unsigned> &indices, bool balls);
  // The texture places of a unit normal (n_x, n_y) facing the viewer: the
  // first for the diffuse texture, the second moved for the highlight of a
  // local viewer at eye position p.
  void SpriteTexturePlaces(const SpriteFrame &f, const float *p, float &ds, float &dt) const;
  bool sprites_ = true;
  float spriteBallPixels_ = kSpriteBallPixels, spriteBondPixels_ = kSpriteBondPixels;
  size_t ballSpritesDrawn_ = 0, bondSpritesDrawn_ = 0;
  unsigned diffuseTexture_ = 0, specularTexture_ = 0;
  std::vector<float> lightingKey_;  // the state the textures were made for
  std::vector<SpriteVertex> spriteVertices_;
  std::vector<unsigned> spriteIndices_;
  std::vector<size_t> meshed_;  // the balls or bonds of a call drawn from meshes
};
