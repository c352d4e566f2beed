#include "core/model/Bond.h"

CloneableObj *Bond::Clone(unsigned) { return new Bond(*this); }
