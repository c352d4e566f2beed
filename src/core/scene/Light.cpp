/*
 * Sets a new light's defaults: identity matrix, black ambient, white diffuse and specular.
 */
#include "core/scene/Light.h"

Light::Light()
    : matrix_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      direction_{0.0f, 0.0f, -1.0f},
      position_{0.0f, 0.0f, 1.0f, 0.0f},
      ambient_{0, 0, 0, 255},
      diffuse_{255, 255, 255, 255},
      specular_{255, 255, 255, 255} {}
