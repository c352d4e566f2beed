// One light source of a display style.
#pragma once

#include <cstdio>

// A plain record, copied as a whole with the style that holds it. The style
// files carry it as four matrix rows, the position, the direction and three
// colour lines.
class Light {
 public:
  // A white light at the viewer: identity matrix, position (0, 0, 1, 0) (a
  // directional light from +z), direction (0, 0, -1), black ambient, white
  // diffuse and specular. The settings file replaces these values at start-up.
  Light();

  // The nine lines of a light in a style file: the four matrix rows, the
  // position, the direction and the ambient, diffuse and specular colours.
  // Reading takes numbers from the stream whatever the line breaks and
  // stores each colour value as its low eight bits; it returns the count of
  // its last scan (4 when the light was read whole).
  int write_data(FILE *file) const;
  int read_data(FILE *file);

  // 4 x 4 matrix, column-major, multiplied onto the model-view matrix before
  // the light is placed.
  float matrix_[16];
  float direction_[3];  // spot direction
  float position_[4];   // homogeneous position
  unsigned char ambient_[4];   // red, green, blue, alpha
  unsigned char diffuse_[4];
  unsigned char specular_[4];
};
