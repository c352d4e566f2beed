// The read-only views of the library-wide defaults that the lower layers use:
// the model's values (core/model/ModelDefaults.h) and the scene's default
// style (core/scene/DefaultStyle.h), and the settings of the KELMOR writer
// (core/formats/KelmorWrite.h).
#include "core/document/DefaultParam.h"
#include "core/formats/KelmorWrite.h"
#include "core/model/ModelDefaults.h"
#include "core/scene/DefaultStyle.h"

int ModelDefaults::RadiiType() { return defParam.radiiType_; }
unsigned char ModelDefaults::PolyhedronOpacity() { return defParam.polyColour_[3]; }
float ModelDefaults::BondRadius() { return defParam.bondRadius_; }
float ModelDefaults::BondLineWidth() { return defParam.bondLineWidth_; }
int ModelDefaults::BondStyle() { return defParam.bondStyle_; }
const unsigned char *ModelDefaults::BondColour() { return defParam.bondColour_; }
const ObjVector<BondSpec> &ModelDefaults::BondSpecs() { return defParam.bondSpecs_; }
const unsigned char *ModelDefaults::FormColour() { return defParam.formColour_; }
float ModelDefaults::VectorRadius() { return defParam.vectorRadius_; }
const unsigned char *ModelDefaults::VectorColour() { return defParam.vectorColour_; }
float ModelDefaults::VectorLength() { return defParam.vectorLength_; }

const XStyle &DefaultStyle() { return defParam; }

float DefaultIsoLevelParameter() { return defParam.isoLevelParam_; }

const std::string &KelmorTemplateSetting() { return defParam.templatePath_; }
const std::string &KelmorViewerSetting() { return defParam.viewerPath_; }
