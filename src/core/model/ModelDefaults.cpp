/*
 * Defines one shared set of default settings, filled during static initialisation, so static
 * constructors in other sources cannot rely on it.
 */
#include "core/model/ModelDefaults.h"

#include "core/model/BondSpec.h"

ModelDefaults modelDefaults;

ModelDefaults::ModelDefaults()
    : bondRadius_(0.12f),
      bondWidth_(1.0f),
      bondColour_{255, 255, 255, 0},
      bondStyle_(1),
      formColour_{255, 255, 255, 255},
      vectorRadius_(0.1f),
      vectorLength_(2.0f),
      vectorColour_{255, 0, 0, 255} {}

ModelDefaults::~ModelDefaults() {}
